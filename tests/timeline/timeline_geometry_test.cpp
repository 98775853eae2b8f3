// Where things sit on the timeline: lanes, the content width and the mapping of time to x.
#include "timeline/timeline_geometry.h"

#include "model/capture_project.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

namespace G = TimelineGeometry;

CaptureProject recording(bool everything)
{
    CaptureProject project(QStringLiteral("Demo"), QStringLiteral("video"), 1920, 1080);
    project.duration = 10;
    project.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    if (everything) {
        project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
        project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
        project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
        project.edits.captions = QList<VideoCaption>{VideoCaption(1, 2, QStringLiteral("Hello"))};
        project.edits.zoomMarkers = QList<ZoomMarker>{ZoomMarker()};
        project.edits.walkthrough = QList<WalkthroughCue>{WalkthroughCue()};
    }
    return project;
}

TEST(TimelineGeometry, TheLaneStackGrowsByEachShownLaneAndItsGap)
{
    const CaptureProject screenOnly = recording(false);
    EXPECT_EQ(G::lanesHeight(screenOnly), 42);
    EXPECT_EQ(G::areaHeight(screenOnly), 84);

    const CaptureProject full = recording(true);
    EXPECT_EQ(G::lanesHeight(full), 279);
    EXPECT_EQ(G::areaHeight(full), 321);
    const QList<LanePlace> expected{
        {TimelineLane::screen, 0, 42},       {TimelineLane::camera, 47, 42},
        {TimelineLane::layout, 94, 24},      {TimelineLane::microphone, 123, 30},
        {TimelineLane::systemAudio, 158, 30}, {TimelineLane::captions, 193, 24},
        {TimelineLane::zoom, 222, 24},       {TimelineLane::walkthrough, 251, 28},
    };
    EXPECT_EQ(G::lanes(full), expected);

    CaptureProject cameraOnly = recording(false);
    cameraOnly.screen.reset(); // the screen lane shows without its file too
    cameraOnly.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    cameraOnly.edits.captions = QList<VideoCaption>{}; // an empty list shows no lane
    EXPECT_EQ(G::lanesHeight(cameraOnly), 118);

    const QList<LanePlace> places = G::lanes(full);
    EXPECT_EQ(G::laneAt(places, 0)->lane, TimelineLane::screen);
    EXPECT_EQ(G::laneAt(places, 44), nullptr);
    EXPECT_EQ(G::laneAt(places, 278)->lane, TimelineLane::walkthrough);
    EXPECT_EQ(G::laneAt(places, 279), nullptr);
}

TEST(TimelineGeometry, TimeMapsToXWithinTheContent)
{
    const double nan = std::nan("");
    const struct {
        double t, duration, width, x;
    } cases[] = {
        {5, 10, 320, 160},  {0.05, 0.1, 320, 160}, {-2, 10, 320, 0},
        {25, 10, 320, 320}, {nan, 10, 320, 0},     {10, 10, 1920, 1920},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(G::xPosition(c.t, c.duration, c.width), c.x) << c.t;

    const struct {
        double x, t;
    } back[] = {{160, 5}, {-30, 0}, {400, 10}, {320, 10}, {nan, 0}};
    for (const auto& c : back)
        EXPECT_DOUBLE_EQ(G::timeAt(c.x, 10, 320), c.t) << c.x;

    const struct {
        double start, end, width;
    } spans[] = {{2, 2, 1}, {5, 3, 1}, {0, 5, 160}, {-10, 30, 320}, {0, 0.001, 1}};
    for (const auto& c : spans)
        EXPECT_DOUBLE_EQ(G::spanWidth(c.start, c.end, 10, 320), c.width) << c.start << " " << c.end;
}

TEST(TimelineGeometry, TheContentIsAtLeast320WideAndScalesWithTheZoom)
{
    const struct {
        double visible, zoom, width;
    } cases[] = {{200, 1, 320}, {360, 1, 320}, {1000, 1, 960}, {1000, 6, 5760}, {200, 6, 1920}, {1960, 6, 11520}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(G::contentWidth(c.visible, c.zoom), c.width) << c.visible << " " << c.zoom;
}

TEST(TimelineGeometry, TheRulerMarksBothEnds)
{
    const QList<RulerTick> minute = G::rulerTicks(60, 600);
    ASSERT_EQ(minute.size(), 7);
    QStringList labels;
    for (const RulerTick& tick : minute)
        labels << tick.label;
    EXPECT_EQ(labels, QStringList({"00:00", "00:10", "00:20", "00:30", "00:40", "00:50", "01:00"}));
    EXPECT_DOUBLE_EQ(minute.first().x, 0);
    EXPECT_DOUBLE_EQ(minute[3].x, 300);
    EXPECT_DOUBLE_EQ(minute.last().x, 600);

    for (const RulerTick& tick : G::rulerTicks(0.1, 320))
        EXPECT_EQ(tick.label, QStringLiteral("00:00"));
}

} // namespace
