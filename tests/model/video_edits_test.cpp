#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "model/video_edits.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

const QString trimProblem = "Move inside the yellow trim handles to split, or reset trim to edit the full recording.";
const QString deletedProblem = "This section is deleted. Restore deleted sections to edit it again.";
const QString splitProblem = "Already split here. Move the playhead to another point to split again.";
const QString positionProblem = "Choose a position on the timeline.";

VideoEdits trimmed(double start, double end)
{
    VideoEdits edits;
    edits.start = start;
    edits.end = end;
    return edits;
}

TEST(VideoEditsDefaults, MatchANewRecording)
{
    const VideoEdits edits;
    EXPECT_EQ(edits.start, 0);
    EXPECT_EQ(edits.end, 0);
    EXPECT_EQ(edits.format, CaptureFormat::free);
    ASSERT_EQ(edits.cues.size(), 1);
    EXPECT_EQ(edits.cues[0].time, 0);
    EXPECT_EQ(edits.cues[0].layout, CameraLayout::screen);
    EXPECT_FALSE(edits.cues[0].corner.has_value());
    EXPECT_FALSE(edits.cues[0].id.isNull());
    EXPECT_NE(edits.cues[0].id, VideoEdits().cues[0].id) << "each new value gets a fresh cue id";
    EXPECT_EQ(edits.microphoneVolume, 1.0f);
    EXPECT_EQ(edits.systemVolume, 1.0f);
    EXPECT_EQ(edits.cameraSize, 0.28);
    EXPECT_EQ(edits.cameraCorner, 3);
    EXPECT_TRUE(edits.mirrorCamera);
    EXPECT_FALSE(edits.cameraFraming || edits.screenFraming || edits.removedRanges || edits.splitPoints
                 || edits.captionStyle || edits.captions || edits.captionsEnabled);

    EXPECT_EQ(edits.layout(0), CameraLayout::screen);
    EXPECT_EQ(edits.layout(100), CameraLayout::screen);
    EXPECT_EQ(edits.cameraCornerAt(1), 3);
    EXPECT_EQ(edits.splitProblem(1), trimProblem);
}

TEST(VideoEditsSplit, ProblemsInRuleOrder)
{
    VideoEdits cut = trimmed(0, 10);
    cut.removedRanges = QList<RemovedRange>{RemovedRange(4, 6)};
    VideoEdits marked = trimmed(0, 10);
    marked.splitPoints = QList<double>{5};
    VideoEdits both = trimmed(0, 10);
    both.removedRanges = QList<RemovedRange>{RemovedRange(4, 6)};
    both.splitPoints = QList<double>{5};
    VideoEdits odd = trimmed(0, 10);
    odd.removedRanges = QList<RemovedRange>{RemovedRange(8, 7), RemovedRange(nan, 9)};

    struct Case {
        const char* what;
        VideoEdits edits;
        double t;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"just inside the start margin", trimmed(2, 10), 2.04, trimProblem},
        {"inside the start margin", trimmed(2, 10), 2.06, std::nullopt},
        {"inside the end margin", trimmed(2, 10), 9.94, std::nullopt},
        {"just inside the end margin", trimmed(2, 10), 9.96, trimProblem},
        {"before the trim", trimmed(2, 10), -1, trimProblem},
        {"NaN position", trimmed(0, 10), nan, positionProblem},
        {"infinite position", trimmed(0, 10), inf, positionProblem},
        {"NaN trim", trimmed(nan, 10), 5, trimProblem},
        {"cut start is inclusive", cut, 4, deletedProblem},
        {"cut end is inclusive", cut, 6, deletedProblem},
        {"after the cut", cut, 6.01, std::nullopt},
        {"reversed and NaN ranges test as stored", odd, 7.5, std::nullopt},
        {"near a split", marked, 5.04, splitProblem},
        {"near a split, before it", marked, 4.96, splitProblem},
        {"far enough from a split", marked, 5.06, std::nullopt},
        {"deleted wins over split", both, 5.01, deletedProblem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.edits.splitProblem(c.t), c.expected);
    }
}

TEST(VideoEditsSplit, StoresSortedDistinctPointsOrChangesNothing)
{
    VideoEdits edits = trimmed(0, 10);
    edits.splitPoints = QList<double>{5, 3};
    EXPECT_TRUE(edits.split(7));
    EXPECT_EQ(edits.splitPoints, (QList<double>{3, 5, 7}));

    VideoEdits fresh = trimmed(0, 10);
    EXPECT_TRUE(fresh.split(2));
    EXPECT_EQ(fresh.splitPoints, QList<double>{2});

    const VideoEdits before = edits;
    EXPECT_FALSE(edits.split(7.01));
    EXPECT_FALSE(edits.split(0.01));
    EXPECT_FALSE(edits.split(nan));
    EXPECT_EQ(edits, before);

    VideoEdits untouched = trimmed(0, 0);
    EXPECT_FALSE(untouched.split(0));
    EXPECT_FALSE(untouched.splitPoints.has_value()) << "a refused split leaves an absent list absent";
}

TEST(VideoEditsLayout, CueInForceAtATime)
{
    VideoEdits edits;
    edits.cameraCorner = 2;
    edits.cues = {LayoutCue(5, CameraLayout::pip, 1), LayoutCue(0, CameraLayout::screen),
                  LayoutCue(8, CameraLayout::split), LayoutCue(8, CameraLayout::camera)};
    struct Case {
        double t;
        CameraLayout layout;
        qint64 corner;
    };
    const Case cases[] = {
        {-1, CameraLayout::screen, 2},    {0, CameraLayout::screen, 2},   {4.99, CameraLayout::screen, 2},
        {5, CameraLayout::pip, 1},        {7.9, CameraLayout::pip, 1},    {8, CameraLayout::camera, 2},
        {1e300, CameraLayout::camera, 2}, {nan, CameraLayout::screen, 2}, {-inf, CameraLayout::screen, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(edits.layout(c.t), c.layout);
        EXPECT_EQ(edits.cameraCornerAt(c.t), c.corner);
    }

    VideoEdits none;
    none.cues.clear();
    EXPECT_EQ(none.layout(3), CameraLayout::screen);
    EXPECT_EQ(none.cameraCornerAt(3), 3);

    VideoEdits late;
    late.cues = {LayoutCue(2, CameraLayout::camera, 0), LayoutCue(nan, CameraLayout::pip, 1)};
    EXPECT_EQ(late.layout(1), CameraLayout::screen);
    EXPECT_EQ(late.layout(3), CameraLayout::camera);
    EXPECT_EQ(late.cameraCornerAt(3), 0);
}

QList<std::pair<double, CameraLayout>> timesAndLayouts(const VideoEdits& edits)
{
    QList<std::pair<double, CameraLayout>> list;
    for (const LayoutCue& cue : edits.cues)
        list.append({cue.time, cue.layout});
    return list;
}

TEST(VideoEditsLayout, SetLayoutReplacesNearbyCues)
{
    VideoEdits base;
    base.cues.append(LayoutCue(5, CameraLayout::split));

    using P = std::pair<double, CameraLayout>;
    struct Case {
        const char* what;
        double t;
        QList<P> expected;
    };
    const Case cases[] = {
        {"replaces the cue within 0.1 s", 5.05, {P{0, CameraLayout::screen}, P{5.05, CameraLayout::pip}}},
        {"keeps a cue just over 0.1 s away",
         5.11,
         {P{0, CameraLayout::screen}, P{5, CameraLayout::split}, P{5.11, CameraLayout::pip}}},
        {"keeps a cue just over 0.1 s later",
         4.89,
         {P{0, CameraLayout::screen}, P{4.89, CameraLayout::pip}, P{5, CameraLayout::split}}},
        {"before the start replaces the first cue", -0.05, {P{0, CameraLayout::pip}, P{5, CameraLayout::split}}},
        {"far before the start adds a second cue at 0",
         -5,
         {P{0, CameraLayout::screen}, P{0, CameraLayout::pip}, P{5, CameraLayout::split}}},
        {"NaN goes to 0 and removes nothing",
         nan,
         {P{0, CameraLayout::screen}, P{0, CameraLayout::pip}, P{5, CameraLayout::split}}},
        {"between cues", 2, {P{0, CameraLayout::screen}, P{2, CameraLayout::pip}, P{5, CameraLayout::split}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoEdits edits = base;
        edits.setLayout(CameraLayout::pip, std::nullopt, c.t);
        EXPECT_EQ(timesAndLayouts(edits), c.expected);
        EXPECT_EQ(edits.layout(std::max(0.0, std::isnan(c.t) ? 0 : c.t)), CameraLayout::pip) << "the new cue wins";
    }

    VideoEdits twice = base;
    twice.setLayout(CameraLayout::camera, 0, 3);
    twice.setLayout(CameraLayout::pip, 1, 3.08);
    EXPECT_EQ(timesAndLayouts(twice),
              (QList<P>{P{0, CameraLayout::screen}, P{3.08, CameraLayout::pip}, P{5, CameraLayout::split}}));
    EXPECT_EQ(twice.cameraCornerAt(4), 1);
}

TEST(VideoEditsEquality, ComparesEveryFieldNumerically)
{
    VideoEdits a;
    VideoEdits b = a;
    EXPECT_EQ(a, b);
    b.captionsEnabled = false;
    EXPECT_NE(a, b) << "absent differs from false";
    b = a;
    b.screenFraming = QMap<QString, VideoFraming>{{"pip", VideoFraming{true, 2, 0, 0}}};
    EXPECT_NE(a, b);
    b = a;
    b.start = nan;
    EXPECT_NE(b, b) << "NaN never equals anything";
    b = a;
    b.cues[0].id = QUuid::createUuid();
    EXPECT_NE(a, b);
}

QJsonObject editsJson(const VideoEdits& edits)
{
    return Json::toValue(edits).toObject();
}

TEST(VideoEditsJson, WritesRequiredMembersAndPresentOptionals)
{
    const QJsonObject plain = editsJson(VideoEdits());
    QStringList keys = plain.keys();
    EXPECT_EQ(keys, (QStringList{"cameraCorner", "cameraSize", "cues", "end", "format", "microphoneVolume",
                                 "mirrorCamera", "start", "systemVolume"}));
    EXPECT_EQ(plain["format"].toString(), "free");
    EXPECT_EQ(plain["cues"].toArray()[0].toObject().keys(), (QStringList{"id", "layout", "time"}));

    VideoEdits full;
    full.cues[0].corner = 1;
    full.cameraFraming = QMap<QString, VideoFraming>{{"pip", VideoFraming{true, 1.5, -0.25, 0.5}}};
    full.screenFraming = QMap<QString, VideoFraming>{};
    full.removedRanges = QList<RemovedRange>{RemovedRange(1, 2)};
    full.splitPoints = QList<double>{0.5, 3};
    full.captionStyle = CaptionStyle{1.4, "top", "yellow", false};
    full.captions = QList<VideoCaption>{VideoCaption(0, 1, "Hi\nthere")};
    full.captionsEnabled = false;
    full.microphoneVolume = 0.1f;
    full.exportOptions = VideoExportOptions{1280, 25};
    full.zoomMarkers = QList<ZoomMarker>{ZoomMarker(1, 3)};
    full.walkthrough = QList<WalkthroughCue>{WalkthroughCue(2, 4, "Open the menu", false)};
    full.clickEffects = ClickEffects{true, ClickStyle::doubleRing, "00FF00", 2};

    const VideoEdits back = Json::decode<VideoEdits>(Json::encode(full, Json::Pretty));
    EXPECT_EQ(back, full);
    EXPECT_EQ(Json::decode<VideoEdits>(Json::encode(full, Json::Compact)), full);
}

QByteArray withoutMember(const VideoEdits& edits, const QString& key)
{
    QJsonObject object = editsJson(edits);
    object.remove(key);
    return QJsonDocument(object).toJson();
}

QByteArray withMember(const VideoEdits& edits, const QString& key, const QJsonValue& value)
{
    QJsonObject object = editsJson(edits);
    object.insert(key, value);
    return QJsonDocument(object).toJson();
}

TEST(VideoEditsJson, EveryRequiredMemberIsNeeded)
{
    for (const char* key : {"start", "end", "format", "cues", "microphoneVolume", "systemVolume", "cameraSize",
                            "cameraCorner", "mirrorCamera"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(Json::decode<VideoEdits>(withoutMember(VideoEdits(), key)), KelvError);
        EXPECT_THROW(Json::decode<VideoEdits>(withMember(VideoEdits(), key, QJsonValue::Null)), KelvError);
    }
}

TEST(VideoEditsJson, MissingOrNullOptionalsAreAbsent)
{
    VideoEdits full;
    full.captions = QList<VideoCaption>{VideoCaption(0, 1, "x")};
    full.captionsEnabled = true;
    full.splitPoints = QList<double>{1};
    for (const char* key : {"cameraFraming", "screenFraming", "removedRanges", "splitPoints", "exportOptions",
                            "zoomMarkers", "captionStyle", "captions", "captionsEnabled", "walkthrough", "clickEffects"}) {
        SCOPED_TRACE(key);
        for (const QByteArray& text : {withoutMember(full, key), withMember(full, key, QJsonValue::Null)}) {
            const VideoEdits back = Json::decode<VideoEdits>(text);
            const QJsonObject again = editsJson(back);
            EXPECT_FALSE(again.contains(QLatin1String(key)));
        }
    }
}

TEST(VideoEditsJson, BadMembersRejectTheWhole)
{
    const VideoEdits edits;
    QJsonObject badCue = editsJson(edits);
    QJsonArray cues = badCue["cues"].toArray();
    QJsonObject cue = cues[0].toObject();
    cue["layout"] = "Pip";
    cues[0] = cue;
    badCue["cues"] = cues;

    struct Case {
        const char* what;
        QByteArray text;
    };
    const Case cases[] = {
        {"unknown format", withMember(edits, "format", "wide")},
        {"unknown cue layout", QJsonDocument(badCue).toJson()},
        {"corner as text", withMember(edits, "cameraCorner", "3")},
        {"fractional corner", withMember(edits, "cameraCorner", 2.5)},
        {"framing without zoom",
         withMember(edits, "cameraFraming", QJsonObject{{"pip", QJsonObject{{"fill", true}, {"x", 0}, {"y", 0}}}})},
        {"caption without text",
         withMember(edits, "captions",
                    QJsonArray{QJsonObject{
                        {"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"start", 0}, {"end", 1}}})},
        {"style without background",
         withMember(edits, "captionStyle", QJsonObject{{"scale", 1}, {"position", "top"}, {"color", "white"}})},
        {"removed range with a bad id",
         withMember(edits, "removedRanges", QJsonArray{QJsonObject{{"id", "nope"}, {"start", 1}, {"end", 2}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Json::decode<VideoEdits>(c.text), KelvError);
    }
}

TEST(VideoEditsJson, FramingIsKeptPerLayoutAndNaNIsRefused)
{
    VideoEdits edits;
    edits.cameraFraming = QMap<QString, VideoFraming>{{"pip", VideoFraming{true, 2, 0.5, -0.5}}};
    const VideoEdits back = Json::decode<VideoEdits>(Json::encode(edits, Json::Compact));
    ASSERT_TRUE(back.cameraFraming.has_value());
    EXPECT_EQ(back.cameraFraming->value("pip"), (VideoFraming{true, 2, 0.5, -0.5}));
    EXPECT_FALSE(back.cameraFraming->contains("split"));
    EXPECT_EQ(back.cameraFraming->value("split"), VideoFraming()) << "other layouts keep the default framing";

    VideoEdits broken;
    broken.removedRanges = QList<RemovedRange>{RemovedRange(1, inf)};
    EXPECT_THROW(Json::encode(broken, Json::Compact), KelvError);
    broken = VideoEdits();
    broken.cues[0].time = nan;
    EXPECT_THROW(Json::encode(broken, Json::Compact), KelvError);
    broken = VideoEdits();
    broken.systemVolume = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(Json::encode(broken, Json::Compact), KelvError);
}

} // namespace
