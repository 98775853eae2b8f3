#include "model/capture_project.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(CaptureProjectNames, ExportFileName)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"   ", "image", "png", "Screenshot.png"},
        {"   ", "video", "mp4", "Recording.mp4"},
        {"", "Video", "mp4", "Screenshot.mp4"},
        {"Demo.MP4", "video", "mp4", "Demo.MP4"},
        {"Demo", "video", "mp4", "Demo.mp4"},
        {"Demo.mp4", "video", "gif", "Demo.mp4.gif"},
        {"Demo.mp4", "video", "MP4", "Demo.mp4"},
        {"Demomp4", "video", "mp4", "Demomp4.mp4"},
        {"a/b:c", "image", "png", "a b c.png"},
        {"a//b", "image", "png", "a  b.png"},
        {"/", "video", "srt", "Recording.srt"},
        {"\r\nTitle\n", "image", "jpg", "Title.jpg"},
        {"  Intro\tcall  ", "video", "srt", "Intro\tcall.srt"},
        {"../../etc/passwd", "image", "png", ".. .. etc passwd.png"},
        {"Café – été", "image", "png", "Café – été.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureProject project(QString::fromUtf8(c.name), c.kind, 10, 10);
        EXPECT_EQ(project.exportFileName(c.extension), QString::fromUtf8(c.expected));
    }
}

TEST(CaptureProjectNames, KindAndSize)
{
    struct Case {
        const char* kind;
        bool video;
    };
    for (const Case& c :
         {Case{"video", true}, Case{"Video", false}, Case{"image", false}, Case{"", false}, Case{"video ", false}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(CaptureProject("x", c.kind, 1, 1).isVideo(), c.video);
    }
    EXPECT_EQ(CaptureProject("x", "image", 1366, 768.5).size(), QSizeF(1366, 768.5));
}

TEST(CaptureProjectJson, NewScreenshotWritesOnlyWhatItHas)
{
    const Timestamp before = Timestamp::now();
    const CaptureProject project("Screenshot 2026-12-16 at 05.30.00", "image", 1280, 800);
    const QJsonObject json = Json::toValue(project).toObject();

    EXPECT_EQ(json.keys(), (QStringList{"annotations", "date", "duration", "edits", "favorite", "height", "id", "kind",
                                        "name", "version", "width"}));
    EXPECT_EQ(json["version"].toInteger(), 1);
    EXPECT_EQ(json["duration"].toDouble(), 0);
    EXPECT_EQ(json["annotations"].toArray(), QJsonArray());
    EXPECT_EQ(json["favorite"], QJsonValue(false));
    EXPECT_EQ(json["edits"], Json::toValue(project.edits));
    EXPECT_EQ(json["kind"], QJsonValue("image"));
    EXPECT_EQ(json["id"].toString(), project.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_FALSE(project.id.isNull());
    EXPECT_GE(project.date, before);
    EXPECT_LE(project.date, Timestamp::now());
    EXPECT_NE(project.id, CaptureProject("b", "image", 1, 1).id);
}

// A recording with every optional member filled, as a reader would find it on disk: member
// order is free, ids may be lower case and unknown members may appear.
const char* recordingDocument = R"({
  "zzExtra": {"kept": false},
  "version": 7,
  "id": "6f9619ff-8b86-d011-b42d-00c04fc964ff",
  "name": "Team demo",
  "date": 787500000.25,
  "kind": "video",
  "width": 2560,
  "height": 1600,
  "duration": 93.5,
  "image": "thumbnail.png",
  "savedImagePath": "/home/ann/Kelvoran/Screenshots/a.png",
  "savedImageBookmark": "AAEC/w==",
  "screen": {"name": "screen.mov", "offset": 0},
  "camera": {"name": "camera.mov", "offset": 0.125},
  "microphone": {"name": "microphone.m4a", "offset": 0.05},
  "systemAudio": {"name": "system.m4a", "offset": 0, "codec": "aac"},
  "annotations": [],
  "clicks": [{"time": 1.5, "x": 0.25, "y": 0.75, "button": 0}],
  "guideBookmark": "Z3VpZGU=",
  "crop": [[0.1, 0.2], [0.5, 0.25]],
  "edits": {
    "start": 1, "end": 90, "format": "portrait",
    "cues": [{"id": "A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F", "time": 0, "layout": "pip", "corner": 1}],
    "microphoneVolume": 0.8, "systemVolume": 0.5,
    "cameraSize": 0.3, "cameraCorner": 2, "mirrorCamera": false,
    "removedRanges": [{"id": "11111111-2222-3333-4444-555555555555", "start": 10, "end": 12}],
    "splitPoints": [10, 12],
    "exportOptions": {"longEdge": 1920, "frameRate": 60},
    "zoomMarkers": [{"id": "21111111-2222-3333-4444-555555555555", "start": 3, "end": 5, "scale": 2, "x": 0.5, "y": 0.5}],
    "captionStyle": {"scale": 1.2, "position": "top", "color": "yellow", "background": false},
    "captions": [{"id": "31111111-2222-3333-4444-555555555555", "start": 0, "end": 2, "text": "Hello"}],
    "captionsEnabled": true,
    "walkthrough": [{"id": "41111111-2222-3333-4444-555555555555", "start": 4, "end": 6, "text": "Click Save",
                     "click": true, "x": 0.4, "y": 0.6}],
    "clickEffects": {"enabled": true, "style": "pulse", "color": "FF0000", "size": 1.5}
  },
  "favorite": true
})";

TEST(CaptureProjectJson, ReadsEveryMemberAndWritesItBack)
{
    const CaptureProject project = Json::decode<CaptureProject>(recordingDocument);
    EXPECT_EQ(project.version, 7);
    EXPECT_EQ(project.id, QUuid("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(project.date.toDateTime(), QDateTime(QDate(2025, 12, 15), QTime(14, 0, 0, 250), Qt::UTC));
    EXPECT_TRUE(project.isVideo());
    EXPECT_EQ(project.size(), QSizeF(2560, 1600));
    EXPECT_EQ(project.savedImageBookmark, QByteArray::fromHex("000102ff"));
    EXPECT_EQ(project.guideBookmark, QByteArray("guide"));
    ASSERT_TRUE(project.camera && project.systemAudio);
    EXPECT_EQ(project.camera->name, "camera.mov");
    EXPECT_EQ(project.camera->offset, 0.125);
    EXPECT_EQ(project.crop, QRectF(0.1, 0.2, 0.5, 0.25));
    EXPECT_EQ(project.clicks, (QList<RecordedClick>{RecordedClick{1.5, 0.25, 0.75, 0}}));
    EXPECT_EQ(project.edits.format, CaptureFormat::portrait);
    EXPECT_EQ(project.edits.layout(5), CameraLayout::pip);
    EXPECT_EQ(project.edits.cameraCornerAt(5), 1);
    EXPECT_EQ(project.edits.microphoneVolume, 0.8f);
    EXPECT_EQ(project.edits.exportOptions->frameRate, 60);
    EXPECT_EQ(project.edits.zoomMarkers->size(), 1);
    EXPECT_EQ(project.edits.captions->at(0).text, "Hello");
    EXPECT_EQ(project.edits.walkthrough->at(0).text, "Click Save");
    EXPECT_EQ(project.edits.clickEffects->size, 1.5);
    EXPECT_FALSE(project.branding.has_value());

    // Writing it again gives the same document without the unknown members and with the
    // ids in upper case.
    QJsonObject expected = QJsonDocument::fromJson(recordingDocument).object();
    expected.remove("zzExtra");
    expected["id"] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    QJsonObject systemAudio = expected["systemAudio"].toObject();
    systemAudio.remove("codec");
    expected["systemAudio"] = systemAudio;
    const QJsonObject written = QJsonDocument::fromJson(Json::encode(project, Json::Pretty)).object();
    EXPECT_EQ(written, expected);
    EXPECT_EQ(QJsonDocument::fromJson(Json::encode(project, Json::Compact)).object(), expected);
}

QByteArray edited(const std::function<void(QJsonObject&)>& change)
{
    QJsonObject object = QJsonDocument::fromJson(recordingDocument).object();
    change(object);
    return QJsonDocument(object).toJson();
}

TEST(CaptureProjectJson, RequiredMembersAndBrokenPartsRejectTheFile)
{
    for (const char* key :
         {"version", "id", "name", "date", "kind", "width", "height", "duration", "annotations", "edits", "favorite"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(Json::decode<CaptureProject>(edited([&](QJsonObject& o) { o.remove(key); })), KelvError);
        EXPECT_THROW(Json::decode<CaptureProject>(edited([&](QJsonObject& o) { o[key] = QJsonValue::Null; })), KelvError);
    }

    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> change;
    };
    const Case cases[] = {
        {"bad annotation",
         [](QJsonObject& o) {
             o["annotations"] = QJsonArray{QJsonObject{{"tool", "arrow"}}};
         }},
        {"media file without offset",
         [](QJsonObject& o) {
             o["screen"] = QJsonObject{{"name", "screen.mov"}};
         }},
        {"bookmark that is not Base64", [](QJsonObject& o) { o["guideBookmark"] = "not base64!"; }},
        {"crop as a flat array",
         [](QJsonObject& o) {
             o["crop"] = QJsonArray{0, 0, 1, 1};
         }},
        {"fractional version", [](QJsonObject& o) { o["version"] = 1.5; }},
        {"width as text", [](QJsonObject& o) { o["width"] = "2560"; }},
        {"edits without camera size",
         [](QJsonObject& o) {
             QJsonObject edits = o["edits"].toObject();
             edits.remove("cameraSize");
             o["edits"] = edits;
         }},
        {"a click without time",
         [](QJsonObject& o) {
             o["clicks"] = QJsonArray{QJsonObject{{"x", 0}, {"y", 0}}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Json::decode<CaptureProject>(edited(c.change)), KelvError);
    }
}

TEST(CaptureProjectJson, NullOptionalsAreAbsent)
{
    for (const char* key : {"image", "savedImagePath", "savedImageBookmark", "screen", "camera", "microphone",
                            "systemAudio", "clicks", "guideBookmark", "crop", "branding"}) {
        SCOPED_TRACE(key);
        const CaptureProject project =
            Json::decode<CaptureProject>(edited([&](QJsonObject& o) { o[key] = QJsonValue::Null; }));
        EXPECT_FALSE(Json::toValue(project).toObject().contains(QLatin1String(key)));
    }
}

TEST(CaptureProjectJson, NumbersThatCannotBeWrittenFailTheEncoding)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const std::function<void(CaptureProject&)> breakers[] = {
        [](CaptureProject& p) { p.width = nan; },
        [](CaptureProject& p) { p.duration = std::numeric_limits<double>::infinity(); },
        [](CaptureProject& p) { p.crop = QRectF(0, 0, nan, 1); },
        [](CaptureProject& p) {
            p.screen = MediaFile{"screen.mov", nan};
        },
        [](CaptureProject& p) { p.edits.captions = QList<VideoCaption>{VideoCaption(0, nan, "x")}; },
        [](CaptureProject& p) { p.annotations.append(Markup(MarkupTool::arrow, {QPointF(nan, 0)}, "FF0000")); },
    };
    for (const auto& breakIt : breakers) {
        CaptureProject project("p", "video", 10, 10);
        breakIt(project);
        EXPECT_THROW(Json::encode(project, Json::Pretty), KelvError);
        EXPECT_THROW(Json::encode(QList<CaptureProject>{project}, Json::Compact), KelvError);
    }
}

} // namespace
