// Where the media and marker lanes put their pictures, bars and blocks, and what a click on
// each lane asks for.
#include "timeline/timeline_lanes.h"

#include "model/video_edits.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(TimelineLanes, ThumbnailTimesAreTheRecordingsTenthsOnTheFilesOwnClock)
{
    struct Case {
        const char* what;
        double duration;
        double offset;
        QList<double> times;
    };
    const Case cases[] = {
        {"from the start", 10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"starting later", 10, 2.5, {0, 0, 0, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5}},
        {"starting before the recording", 10, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"starting after its end", 10, 20, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"the shortest recording", 0.1, 0, {0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09}},
    };
    for (const Case& c : cases)
        EXPECT_THAT(TimelineLanes::thumbnailTimes(c.duration, c.offset), Pointwise(DoubleNear(1e-9), c.times))
            << c.what;
}

TEST(TimelineLanes, PicturesShareTheLaneOnePointApartAndRunPastItsEnd)
{
    EXPECT_THAT(TimelineLanes::thumbnailFrames(3, 900, 42),
                ElementsAre(QRectF(0, 0, 300, 42), QRectF(301, 0, 300, 42), QRectF(602, 0, 300, 42)));
    EXPECT_THAT(TimelineLanes::thumbnailFrames(1, 640, 42), ElementsAre(QRectF(0, 0, 640, 42)));
    EXPECT_TRUE(TimelineLanes::thumbnailFrames(0, 640, 42).isEmpty());
    const QList<QRectF> ten = TimelineLanes::thumbnailFrames(10, 1000, 42);
    EXPECT_DOUBLE_EQ(ten.last().right(), 1009); // the strip is n − 1 points wider than the lane
}

TEST(TimelineLanes, APictureFillsItsFrameCroppedEvenlyOnTheLongerSide)
{
    // A wide picture in a narrow frame keeps its height and loses its sides.
    EXPECT_EQ(TimelineLanes::aspectFillSource(QSize(160, 90), QSizeF(30, 42)),
              QRectF(160.0 / 2 - 45.0 * 30 / 42, 0, 90.0 * 30 / 42, 90));
    // A wide frame keeps the picture's width and crops top and bottom.
    EXPECT_EQ(TimelineLanes::aspectFillSource(QSize(160, 90), QSizeF(320, 42)), QRectF(0, 34.5, 160, 21));
    EXPECT_TRUE(TimelineLanes::aspectFillSource(QSize(), QSizeF(320, 42)).isEmpty());
}

TEST(TimelineLanes, WaveformBarsCoverTheFilesPartOfTheRecording)
{
    struct Case {
        const char* what;
        QList<float> bins;
        double fileDuration;
        double offset;
        double x0;
        double span;
    };
    // A 10-second recording, W = 1000.
    const Case cases[] = {
        {"a microphone at 2 s with 5 s of data", QList<float>(256, 0.5f), 5, 2, 200, 500},
        {"data longer than what is left of the recording", QList<float>(256, 0.5f), 30, 4, 400, 600},
        {"an offset at the end", QList<float>(256, 0.5f), 5, 10, 1000, 0},
        {"an offset past the end", QList<float>(256, 0.5f), 5, 14, 1000, 0},
        {"a negative offset", QList<float>(256, 0.5f), 10, -2, 0, 1000},
        {"an offset that is not a number", QList<float>(256, 0.5f), 5, nan, 0, 0},
    };
    for (const Case& c : cases) {
        const QList<QRectF> bars = TimelineLanes::waveformBars({c.bins, c.fileDuration}, c.offset, 10, 1000, 30);
        ASSERT_EQ(bars.size(), 256) << c.what;
        const double step = c.span / 256;
        EXPECT_DOUBLE_EQ(bars.first().left(), c.x0) << c.what;
        EXPECT_NEAR(bars.last().left(), c.x0 + 255 * step, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(bars.first().width(), std::max(step - 1, 1.0)) << c.what;
    }
}

TEST(TimelineLanes, EachLevelIsABarCentredInTheLane)
{
    const QList<QRectF> bars = TimelineLanes::waveformBars({{0.0f, 0.5f, 1.0f}, 10}, 0, 10, 2560, 30);
    // Ten points a step, nine wide; 26 points for a full level, one for silence.
    EXPECT_THAT(bars, ElementsAre(QRectF(0, 14.5, 9, 1), QRectF(10, 8.5, 9, 13), QRectF(20, 2, 9, 26)));
    EXPECT_TRUE(TimelineLanes::waveformBars({}, 0, 10, 1000, 30).isEmpty());
    EXPECT_TRUE(TimelineLanes::waveformBars({{}, 10}, 0, 10, 1000, 30).isEmpty());
}

VideoEdits editsOf(double duration)
{
    VideoEdits edits;
    edits.end = duration;
    return edits;
}

TEST(TimelineLanes, LayoutBlocksRunFromEachCueToTheNextLessAGap)
{
    // The default edits: one screen cue at 0 over the whole lane.
    const QList<MarkerBlock> single = TimelineLanes::blocks(TimelineLane::layout, editsOf(10), 10, 1000);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single[0].rect, QRectF(0, 0, 997, 24));
    EXPECT_EQ(single[0].title, QStringLiteral("Screen"));
    EXPECT_EQ(single[0].layout, CameraLayout(CameraLayout::screen));
    EXPECT_EQ(single[0].toolTip, QStringLiteral("Screen from 00:00"));
    EXPECT_EQ(single[0].time, 0);
    EXPECT_TRUE(single[0].inspector.isEmpty());

    // Stored out of order, with two cues at one time: sorted stably, the first of the pair
    // gets a one-point block and the second runs on to the next cue.
    VideoEdits edits = editsOf(100);
    edits.cues = {LayoutCue(75, CameraLayout::split), LayoutCue(0, CameraLayout::screen),
                  LayoutCue(30, CameraLayout::pip), LayoutCue(30, CameraLayout::camera)};
    const QList<MarkerBlock> blocks = TimelineLanes::blocks(TimelineLane::layout, edits, 100, 1000);
    QStringList titles;
    QList<QRectF> rects;
    for (const MarkerBlock& b : blocks) {
        titles << b.title;
        rects << b.rect;
    }
    EXPECT_EQ(titles, QStringList({"Screen", "Picture in picture", "Camera", "Split"}));
    EXPECT_THAT(rects, ElementsAre(QRectF(0, 0, 297, 24), QRectF(300, 0, 1, 24), QRectF(300, 0, 447, 24),
                                   QRectF(750, 0, 247, 24)));
    EXPECT_EQ(blocks[3].toolTip, QStringLiteral("Split from 01:15"));
    EXPECT_EQ(blocks[1].id, edits.cues[2].id);
}

TEST(TimelineLanes, CaptionAndZoomBlocksSpanTheirItemsAtLeastOnePointWide)
{
    struct Case {
        const char* what;
        double start;
        double end;
        QRectF rect;
    };
    // 100 seconds over 1000 points.
    const Case cases[] = {
        {"a plain span", 10, 15, QRectF(100, 0, 50, 24)},
        {"zero length", 40, 40, QRectF(400, 0, 1, 24)},
        {"ending before it starts", 40, 30, QRectF(400, 0, 1, 24)},
        {"longer than the recording", 50, 250, QRectF(500, 0, 1000, 24)},
        {"starting before the recording", -10, 5, QRectF(0, 0, 150, 24)},
    };
    for (const Case& c : cases) {
        VideoEdits edits = editsOf(100);
        edits.captions = QList<VideoCaption>{VideoCaption(c.start, c.end, QStringLiteral("Hello"))};
        edits.zoomMarkers = QList<ZoomMarker>{ZoomMarker(c.start, c.end)};
        const QList<MarkerBlock> caption = TimelineLanes::blocks(TimelineLane::captions, edits, 100, 1000);
        const QList<MarkerBlock> zoom = TimelineLanes::blocks(TimelineLane::zoom, edits, 100, 1000);
        ASSERT_EQ(caption.size(), 1) << c.what;
        ASSERT_EQ(zoom.size(), 1) << c.what;
        EXPECT_EQ(caption[0].rect, c.rect) << c.what;
        EXPECT_EQ(zoom[0].rect, c.rect) << c.what;
        EXPECT_EQ(caption[0].time, c.start) << c.what;
    }
    VideoEdits edits = editsOf(100);
    edits.captions = QList<VideoCaption>{VideoCaption(1, 2, QStringLiteral("Welcome"))};
    edits.zoomMarkers = QList<ZoomMarker>{ZoomMarker(1, 2)};
    const MarkerBlock caption = TimelineLanes::blocks(TimelineLane::captions, edits, 100, 1000).value(0);
    const MarkerBlock zoom = TimelineLanes::blocks(TimelineLane::zoom, edits, 100, 1000).value(0);
    EXPECT_EQ(caption.title, QStringLiteral("Welcome"));
    EXPECT_EQ(caption.inspector, QStringLiteral("captions"));
    EXPECT_TRUE(caption.toolTip.isEmpty());
    EXPECT_EQ(zoom.title, QStringLiteral("Zoom"));
    EXPECT_EQ(zoom.symbol, QStringLiteral("plus.magnifyingglass"));
    EXPECT_EQ(zoom.inspector, QStringLiteral("zoom"));
    EXPECT_TRUE(zoom.toolTip.isEmpty());
}

TEST(TimelineLanes, WalkthroughBlocksAreAtLeastSixteenPointsAndUnclamped)
{
    VideoEdits edits = editsOf(600);
    edits.walkthrough = QList<WalkthroughCue>{
        WalkthroughCue(120, 120.1, QStringLiteral("Open the menu"), false),
        WalkthroughCue(300, 360, QStringLiteral("ignored text"), true),
        WalkthroughCue(590, 900, QStringLiteral("Past the end"), false),
    };
    const QList<MarkerBlock> blocks = TimelineLanes::blocks(TimelineLane::walkthrough, edits, 600, 1000);
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].rect, QRectF(200, 2, 16, 24));
    EXPECT_EQ(blocks[0].title, QStringLiteral("Open the menu"));
    EXPECT_EQ(blocks[0].symbol, QStringLiteral("text.bubble"));
    EXPECT_EQ(blocks[0].toolTip, QStringLiteral("Open the menu at 02:00"));
    EXPECT_EQ(blocks[0].inspector, QStringLiteral("walkthrough"));

    EXPECT_EQ(blocks[1].rect, QRectF(500, 2, 100, 24));
    EXPECT_EQ(blocks[1].title, QStringLiteral("Click"));
    EXPECT_EQ(blocks[1].symbol, QStringLiteral("cursorarrow.click"));
    EXPECT_EQ(blocks[1].toolTip, QStringLiteral("Click at 05:00"));
    EXPECT_EQ(blocks[1].inspector, QStringLiteral("clicks"));

    // Neither the place nor the width is held to the lane.
    EXPECT_NEAR(blocks[2].rect.left(), 983.333, 1e-3);
    EXPECT_NEAR(blocks[2].rect.width(), 516.667, 1e-3);
}

TEST(TimelineLanes, AClickOnALaneAsksForWhatItsKindDoes)
{
    VideoEdits edits = editsOf(100);
    edits.cues = {LayoutCue(0, CameraLayout::screen), LayoutCue(50, CameraLayout::pip)};
    edits.captions = QList<VideoCaption>{VideoCaption(10, 30, QStringLiteral("One")),
                                         VideoCaption(20, 40, QStringLiteral("Two, over one"))};
    edits.zoomMarkers = QList<ZoomMarker>{ZoomMarker(60, 70)};
    edits.walkthrough = QList<WalkthroughCue>{WalkthroughCue(5, 6, QStringLiteral("Note"), false),
                                              WalkthroughCue(80, 81, QString(), true)};
    auto at = [&](TimelineLane lane, double x, double y = 12) {
        return TimelineLanes::actionAt(lane, TimelineLanes::blocks(lane, edits, 100, 1000), QPointF(x, y));
    };
    using K = LaneAction::Kind;
    struct Case {
        const char* what;
        LaneAction action;
        LaneAction expected;
    };
    const Case cases[] = {
        {"the screen lane at a quarter", at(TimelineLane::screen, 250), {K::selectAtX, 250, {}}},
        {"the camera lane", at(TimelineLane::camera, 700), {K::selectAtX, 700, {}}},
        {"the microphone lane", at(TimelineLane::microphone, 300), {K::none, 0, "audio"}},
        {"the computer audio lane", at(TimelineLane::systemAudio, 10), {K::none, 0, "audio"}},
        {"a layout block", at(TimelineLane::layout, 600), {K::seek, 50, {}}},
        {"the gap after a layout block", at(TimelineLane::layout, 498.5), {}},
        {"where two captions overlap: the later one", at(TimelineLane::captions, 250), {K::seek, 20, "captions"}},
        {"the earlier caption alone", at(TimelineLane::captions, 150), {K::seek, 10, "captions"}},
        {"the captions lane's ground", at(TimelineLane::captions, 500), {}},
        {"a zoom marker", at(TimelineLane::zoom, 650), {K::seek, 60, "zoom"}},
        {"a note", at(TimelineLane::walkthrough, 60), {K::seek, 5, "walkthrough"}},
        {"a click cue", at(TimelineLane::walkthrough, 810), {K::seek, 80, "clicks"}},
        {"above a note, outside its block", at(TimelineLane::walkthrough, 60, 1), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action.kind, c.expected.kind) << c.what;
        EXPECT_DOUBLE_EQ(c.action.value, c.expected.value) << c.what;
        EXPECT_EQ(c.action.inspector, c.expected.inspector) << c.what;
    }
}

} // namespace
