// Where a press lands in the captured area, for display, region and window recordings.
#include "capture/recording_click_monitor.h"

#include "support/fake_pointer_clicks.h"
#include "support/fake_screen_capture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CaptureSource regionSource(QRect display, QRectF rect)
{
    auto filter = std::make_shared<ContentFilter>();
    filter->display.displayID = 2;
    filter->display.frame = display;
    CaptureSource source;
    source.filter = filter;
    source.region = CaptureRegion{2, rect, 1.0};
    source.size = rect.size();
    return source;
}

CaptureSource windowSource(std::optional<QRectF> crop = std::nullopt)
{
    CaptureSource source;
    source.filter = std::make_shared<ContentFilter>();
    source.region = CaptureRegion{0, QRectF(0, 0, 400, 200), 1.0};
    source.windowID = 10;
    source.windowFrame = QRectF(100, 100, 400, 200);
    source.windowCrop = crop;
    return source;
}

PointerClick at(QPointF position, QList<std::uint32_t> under = {10}, bool own = false)
{
    return PointerClick{0, position, 1.0, under, own};
}

TEST(RecordingClickMonitor, PlacesPressesInTheCapturedArea)
{
    const QRectF frame(100, 100, 400, 200);
    struct Case {
        const char* name;
        CaptureSource source;
        PointerClick click;
        std::optional<QRectF> windowFrame;
        std::optional<QPointF> expected;
    };
    const CaptureSource region = regionSource(QRect(1000, 0, 800, 600), QRectF(100, 100, 200, 100));
    const Case cases[] = {
        {"region centre", region, at({1200, 150}), std::nullopt, QPointF(0.5, 0.5)},
        {"region top-left edge", region, at({1100, 100}), std::nullopt, QPointF(0, 0)},
        {"region right edge", region, at({1300, 150}), std::nullopt, std::nullopt},
        {"region bottom edge", region, at({1200, 200}), std::nullopt, std::nullopt},
        {"other display", region, at({200, 150}), std::nullopt, std::nullopt},
        {"window centre", windowSource(), at({300, 200}), frame, QPointF(0.5, 0.5)},
        {"window covered", windowSource(), at({300, 200}, {77}), frame, std::nullopt},
        {"window child", windowSource(), at({300, 200}, {4, 10, 11}), frame, QPointF(0.5, 0.5)},
        {"window resized", windowSource(), at({300, 200}), QRectF(100, 100, 401, 200), std::nullopt},
        {"window gone", windowSource(), at({300, 200}), std::nullopt, std::nullopt},
        {"window moved", windowSource(), at({50, 50}), QRectF(0, 0, 400, 200), QPointF(0.125, 0.25)},
        {"crop lower half, upper click", windowSource(QRectF(0, 0.5, 1, 0.5)), at({300, 150}), frame, std::nullopt},
        {"crop lower half, bottom-left", windowSource(QRectF(0, 0.5, 1, 0.5)), at({100, 299.9}), frame, QPointF(0, 0.999)},
        {"own window", region, at({1200, 150}, {5}, true), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QPointF> placed = RecordingClickMonitor::place(c.source, c.click, c.windowFrame, {});
        ASSERT_EQ(placed.has_value(), c.expected.has_value());
        if (placed) {
            EXPECT_NEAR(placed->x(), c.expected->x(), 1e-9);
            EXPECT_NEAR(placed->y(), c.expected->y(), 1e-9);
        }
    }
}

TEST(RecordingClickMonitor, OwnWindowsCountOnlyWhenLetIntoCaptures)
{
    const CaptureSource region = regionSource(QRect(0, 0, 800, 600), QRectF(0, 0, 800, 600));
    const auto letIn = [](std::uint32_t window) { return window == 5; };
    EXPECT_TRUE(RecordingClickMonitor::place(region, at({10, 10}, {5}, true), std::nullopt, letIn));
    EXPECT_FALSE(RecordingClickMonitor::place(region, at({10, 10}, {6}, true), std::nullopt, letIn));
}

TEST(RecordingClickMonitor, ReportsPressesWithTheirButtonAndTimeUntilStopped)
{
    FakePointerClicks clicks;
    FakeScreenCapture screen;
    RecordingClickMonitor monitor(clicks, screen);
    QList<std::tuple<int, double, double, double>> seen;
    ASSERT_TRUE(monitor.start(regionSource(QRect(0, 0, 800, 600), QRectF(0, 0, 800, 600)),
                              [&](int button, double x, double y, double time) {
                                  seen.append({button, x, y, time});
                              }));
    clicks.press(PointerClick{2, {400, 150}, 7.5, {}, false});
    clicks.press(PointerClick{0, {900, 150}, 8.0, {}, false}); // outside
    monitor.stop();
    EXPECT_FALSE(clicks.press(PointerClick{0, {400, 150}, 9.0, {}, false}));
    EXPECT_EQ(seen, (QList<std::tuple<int, double, double, double>>{{2, 0.5, 0.25, 7.5}}));

    clicks.available = false;
    EXPECT_FALSE(monitor.start(regionSource(QRect(0, 0, 800, 600), QRectF(0, 0, 800, 600)), {}));
}

} // namespace
