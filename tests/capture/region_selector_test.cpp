// The region selector's rules and drawing, without a display server: the rubber band, the
// hint, and the view painted offscreen over a known still.
#include "capture/region_selector.h"
#include "capture/region_selector_drag.h"
#include "capture/region_selector_hint.h"
#include "capture/region_selector_overlay.h"
#include "capture/region_selector_view.h"
#include "model/kelv_error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QRectF screen900(0, 0, 1440, 900);

// Drags from `from` to `to` on a fresh rubber band over `bounds`.
RegionSelectorDrag dragged(QPointF from, QPointF to, std::optional<double> ratio = std::nullopt,
                           const QRectF& bounds = screen900)
{
    RegionSelectorDrag drag(ratio);
    drag.press(from);
    drag.drag(to, bounds);
    return drag;
}

TEST(RegionSelectorDrag, SelectionFollowsThePointerWithinTheScreen)
{
    struct Case {
        const char* name;
        QPointF from, to;
        std::optional<double> ratio;
        QRectF expected;
    };
    const Case cases[] = {
        // On a screen 900 high, (100, 700) to (300, 800) with y growing upward.
        {"upward drag", {100, 200}, {300, 100}, {}, {100, 100, 200, 100}},
        {"toward the top-left", {300, 300}, {100, 250}, {}, {100, 250, 200, 50}},
        {"16:9 from a wide drag", {100, 100}, {420, 190}, 16.0 / 9, {100, 100, 160, 90}},
        {"16:9 from a tall drag", {100, 100}, {260, 300}, 16.0 / 9, {100, 100, 160, 90}},
        {"past the right and bottom edges", {1400, 850}, {1600, 1000}, {}, {1400, 850, 40, 50}},
        {"past the top-left corner", {50, 40}, {-30, -70}, {}, {0, 0, 50, 40}},
        // The edge stops the pointer first; the ratio then works on what is left.
        {"past the edge with a ratio", {1400, 100}, {1600, 400}, 2.0, {1400, 100, 40, 20}},
    };
    for (const Case& c : cases) {
        const QRectF selection = dragged(c.from, c.to, c.ratio).selection();
        EXPECT_NEAR(selection.x(), c.expected.x(), 1e-9) << c.name;
        EXPECT_NEAR(selection.y(), c.expected.y(), 1e-9) << c.name;
        EXPECT_NEAR(selection.width(), c.expected.width(), 1e-9) << c.name;
        EXPECT_NEAR(selection.height(), c.expected.height(), 1e-9) << c.name;
    }
}

TEST(RegionSelectorDrag, OnlySelectionsLargerThanEightPointsEachWayAreReported)
{
    struct Case {
        QSizeF size;
        bool reported;
    };
    const Case cases[] = {{{0, 0}, false},    {{8, 100}, false}, {{100, 8}, false},
                          {{8.5, 8.5}, true}, {{9, 9}, true},    {{400, 300}, true}};
    for (const Case& c : cases) {
        const RegionSelectorDrag drag = dragged({500, 500}, QPointF(500, 500) + QPointF(c.size.width(), c.size.height()));
        const auto reported = drag.release();
        EXPECT_EQ(reported.has_value(), c.reported) << c.size.width() << " x " << c.size.height();
        if (reported) {
            EXPECT_EQ(*reported, QRectF(QPointF(500, 500), c.size));
        }
    }
}

TEST(RegionSelectorDrag, PressStartsOverAndMovesBeforeAPressAreIgnored)
{
    RegionSelectorDrag drag;
    drag.drag({300, 300}, screen900);
    EXPECT_TRUE(drag.selection().isEmpty());
    EXPECT_FALSE(drag.anchor().has_value());

    drag.press({10, 10});
    drag.drag({14, 110}, screen900);
    EXPECT_EQ(drag.selection(), QRectF(10, 10, 4, 100)); // too small, but still shown
    drag.press({200, 200});
    EXPECT_TRUE(drag.selection().isEmpty());
    EXPECT_EQ(drag.anchor(), QPointF(200, 200));
}

TEST(RegionSelectorDrag, HintShowsTheTruncatedSizeWhileSelecting)
{
    RegionSelectorDrag idle;
    EXPECT_EQ(idle.hintText(), QString::fromUtf8("Drag to select a region   •   Esc to cancel"));
    EXPECT_EQ(dragged({10, 10}, {210.7, 110.2}).hintText(), QString::fromUtf8("200 × 100   •   Release to capture"));
    EXPECT_EQ(dragged({10, 10}, {650, 490}).hintText(), QString::fromUtf8("640 × 480   •   Release to capture"));
    // A line has no area: nothing is selected yet.
    EXPECT_EQ(dragged({10, 10}, {300, 10}).hintText(), idle.hintText());
}

TEST(RegionSelectorHint, PillIsCentredNearTheTop)
{
    const QRectF pill = RegionSelectorHint::pill(screen900, 300);
    EXPECT_EQ(pill, QRectF(720 - 150 - 18, 41, 336, 44));
    EXPECT_EQ(RegionSelectorHint::textBox(pill, 300, 18), QRectF(570, 73 - 18, 300, 18));
}

TEST(RegionSelector, RegionCarriesTheScreensNumberOrTheMainDisplays)
{
    const QRectF selection(100, 100, 200, 100);
    EXPECT_EQ(RegionSelector::regionFor(selection, 42u, 7u, 2.0), (CaptureRegion{42, selection, 2.0}));
    EXPECT_EQ(RegionSelector::regionFor(selection, std::nullopt, 7u, 1.0), (CaptureRegion{7, selection, 1.0}));
}

// --- The view, painted offscreen ---------------------------------------------------------

void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void dragOn(QWidget& widget, QPointF from, QPointF to, bool release = true)
{
    send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(widget, QEvent::MouseMove, to, Qt::LeftButton);
    if (release)
        send(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QImage painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

struct Reports {
    int count = 0;
    std::optional<QRectF> last;
};

TEST(RegionView, DimsTheStillAndShowsTheSelectionUndimmed)
{
    const QColor colour(200, 120, 40);
    QImage still(800, 600, QImage::Format_RGB32);
    still.fill(colour);
    RegionView view(std::nullopt, still);
    view.resize(800, 600);

    const QImage idle = painted(view);
    const QColor dimmed = idle.pixelColor(400, 400);
    EXPECT_NEAR(dimmed.red(), 200 * 0.65, 2);
    EXPECT_NEAR(dimmed.green(), 120 * 0.65, 2);
    EXPECT_NEAR(dimmed.blue(), 40 * 0.65, 2);
    EXPECT_LT(idle.pixelColor(400, 45).red(), 60) << "the hint pill is dark";
    EXPECT_EQ(idle.pixelColor(400, 38), dimmed) << "the pill starts 41 points down";

    dragOn(view, {200, 200}, {500, 400}, false);
    const QImage selecting = painted(view);
    EXPECT_EQ(selecting.pixelColor(350, 300), colour);
    EXPECT_EQ(selecting.pixelColor(150, 300), dimmed);
    const QColor outline = selecting.pixelColor(200, 300);
    EXPECT_GT(outline.red(), 240);
    EXPECT_GT(outline.blue(), 200);
}

TEST(RegionView, WithoutAStillItIsSeeThroughInsideTheSelection)
{
    RegionView view(std::nullopt, QImage());
    view.resize(400, 300);
    dragOn(view, {100, 100}, {300, 250}, false);
    const QImage image = painted(view);
    EXPECT_EQ(qAlpha(image.pixel(200, 200)), 0);
    EXPECT_NEAR(qAlpha(image.pixel(50, 200)), 0.35 * 255, 1);
}

TEST(RegionView, ReportsOnReleaseOrEscapeOnly)
{
    RegionView view(16.0 / 9, QImage());
    view.resize(800, 600);
    Reports reports;
    view.done = [&](std::optional<QRectF> r) {
        ++reports.count;
        reports.last = r;
    };

    dragOn(view, {100, 100}, {108, 300}); // 8 wide
    send(view, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, {50, 50}, Qt::NoButton); // a click
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &other);
    EXPECT_EQ(reports.count, 0);

    dragOn(view, {100, 100}, {420, 190});
    ASSERT_EQ(reports.count, 1);
    EXPECT_EQ(reports.last, QRectF(100, 100, 160, 90));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &escape);
    ASSERT_EQ(reports.count, 2);
    EXPECT_FALSE(reports.last.has_value());
}

TEST(RegionSelector, RunsOneSelectionAtATimeAndHandsItToTheCaller)
{
    RegionSelector::Services services;
    services.mainDisplayID = [] { return 3u; };
    RegionSelector selector(services);

    const Task<std::optional<CaptureRegion>> first = selector.select();
    ASSERT_TRUE(selector.isSelecting());
    ASSERT_EQ(selector.windows().size(), QGuiApplication::screens().size());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);

    const Task<std::optional<CaptureRegion>> second = selector.select(2.0);
    ASSERT_TRUE(second.isDone());
    EXPECT_EQ(second.result(), std::nullopt);
    EXPECT_TRUE(selector.isSelecting()) << "the running selection goes on";

    dragOn(*selector.windows().first()->view(), {10, 10}, {110, 60});
    EXPECT_FALSE(selector.isSelecting());
    EXPECT_TRUE(selector.windows().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QElapsedTimer waited;
    waited.start();
    while (!first.isDone() && waited.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_TRUE(first.isDone());
    const double scale = QGuiApplication::screens().first()->devicePixelRatio();
    EXPECT_EQ(first.result(), (CaptureRegion{3, QRectF(10, 10, 100, 50), scale}));

    // The selector takes the next selection once the last one is over.
    const Task<std::optional<CaptureRegion>> third = selector.select();
    EXPECT_TRUE(selector.isSelecting());
    EXPECT_FALSE(third.isDone());
}

TEST(RegionSelector, StillThatCannotBeTakenFailsWithoutOpeningAnything)
{
    RegionSelector::Services services;
    bool failing = true;
    services.still = [&](QScreen*) -> QImage {
        if (failing)
            throw KelvError("The selected display is no longer connected.");
        return QImage();
    };
    services.mainDisplayID = [] { return 1u; };
    RegionSelector selector(services);

    const Task<std::optional<CaptureRegion>> failed = selector.select();
    ASSERT_TRUE(failed.isDone());
    EXPECT_THROW(failed.result(), KelvError);
    EXPECT_FALSE(selector.isSelecting());
    EXPECT_TRUE(selector.windows().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    failing = false;
    const Task<std::optional<CaptureRegion>> next = selector.select();
    EXPECT_FALSE(next.isDone());
    EXPECT_TRUE(selector.isSelecting());
}

} // namespace
