// The region selector on a real X server, driven with xdotool. Its overlays cover every
// screen and take the pointer and keyboard, so each test runs in a child process on an Xvfb
// of its own. The parent stays offscreen: it never connects to the display the X11 tests
// share, where even a client coming and going can trip another test's window search.
#include "capture/app_window.h"
#include "capture/region_selector.h"
#include "capture/region_selector_overlay.h"
#include "capture/region_selector_view.h"
#include "platform/settings_defaults.h"
#include "support/child_display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

constexpr char childVariable[] = "KELVORAN_REGION_SELECTOR_CHILD";

// One 1440 x 900 screen split into two monitors side by side.
ChildDisplay twoScreens()
{
    return {"1440x900x24", {{"left", "720/190x900/254+0+0", "screen"}, {"right", "720/190x900/254+720+0", "none"}}};
}

bool inChild()
{
    return inChildProcess(childVariable);
}

void runInChild(const ChildDisplay& setup)
{
    runInChildDisplay(childVariable, setup);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// How long a loaded machine may take to show what a test waits for.
constexpr int loadedWait = 30000;

// Lets the event loop run for a while, for checks that something did not happen.
void settle(int ms = 300)
{
    waitUntil([] { return false; }, ms);
}

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// A selector whose display numbers come from a table of screen names.
RegionSelector::Services services(std::map<QString, std::uint32_t> numbers, std::uint32_t main = 1)
{
    RegionSelector::Services s;
    s.still = [](QScreen* screen) { return screen->grabWindow(0).toImage(); };
    s.displayNumber = [numbers](QScreen* screen) -> std::optional<std::uint32_t> {
        const auto found = numbers.find(screen->name());
        if (found == numbers.end())
            return std::nullopt;
        return found->second;
    };
    s.mainDisplayID = [main] { return main; };
    return s;
}

// Starts a selection and waits until every overlay is on screen with the keyboard taken.
Task<std::optional<CaptureRegion>> startSelection(RegionSelector& selector, std::optional<double> ratio = {})
{
    Task<std::optional<CaptureRegion>> task = selector.select(ratio);
    const bool shown = waitUntil([&] {
        const auto& windows = selector.windows();
        if (windows.isEmpty())
            return false;
        for (CaptureOverlay* overlay : windows)
            if (!overlay->windowHandle() || !overlay->windowHandle()->isExposed() || !overlay->hasKeyboard())
                return false;
        return true;
    });
    EXPECT_TRUE(shown) << "the overlays did not appear";
    return task;
}

std::optional<CaptureRegion> awaitResult(const Task<std::optional<CaptureRegion>>& task)
{
    EXPECT_TRUE(waitUntil([&] { return task.isDone(); })) << "the selection did not finish";
    return task.isDone() ? task.result() : std::nullopt;
}

QColor screenPixel(QPoint at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

// A plain window of one colour, placed at `area`.
class Swatch : public QWidget {
public:
    Swatch(QColor colour, QRect area) : QWidget(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint), colour_(colour)
    {
        setGeometry(area);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

TEST(RegionSelectorX11, DragOverAFrozenStillReturnsTheRegion)
{
    if (!inChild())
        return runInChild({});
    const QColor colour(0, 160, 255);
    auto swatch = std::make_unique<Swatch>(colour, QRect(0, 0, 1440, 900));
    swatch->show();
    ASSERT_TRUE(waitUntil([&] { return screenPixel({700, 500}) == colour; }));

    RegionSelector selector(services({{QGuiApplication::primaryScreen()->name(), 41}}));
    auto task = startSelection(selector);
    ASSERT_EQ(selector.windows().size(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    EXPECT_FALSE(selector.windows().first()->windowHandle()->property(AppWindows::shareableProperty).toBool());

    // The window under the overlays goes away; the overlays keep showing the still, dimmed.
    swatch.reset();
    settle();
    const QColor dimmed = screenPixel({700, 500});
    EXPECT_NEAR(dimmed.green(), 160 * 0.65, 3);
    EXPECT_NEAR(dimmed.blue(), 255 * 0.65, 3);

    // On a screen 900 high, (100, 700) to (300, 800) counted upward from the bottom.
    xdotool({"mousemove", "100", "200", "mousedown", "1", "mousemove", "200", "150", "mousemove", "300", "100"});
    EXPECT_TRUE(waitUntil([&] { return screenPixel({200, 150}) == colour; }, loadedWait))
        << "the selection shows the still undimmed";
    EXPECT_EQ(screenPixel({50, 150}), dimmed);
    EXPECT_FALSE(task.isDone());
    xdotool({"mouseup", "1"});

    const auto region = awaitResult(task);
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(*region, (CaptureRegion{41, QRectF(100, 100, 200, 100), 1.0}));
    EXPECT_TRUE(selector.windows().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return screenPixel({700, 500}) != dimmed; }, loadedWait))
        << "the overlay is gone from the screen";
}

TEST(RegionSelectorX11, HighDensityScreenReportsPointsAndItsScale)
{
    if (!inChild())
        return runInChild({"2880x1800x24", {}, {"QT_SCALE_FACTOR=2"}});
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2.0);
    ASSERT_EQ(screen->geometry().size(), QSize(1440, 900));

    RegionSelector selector(services({{screen->name(), 5}}));
    auto task = startSelection(selector);
    dragWithMouse({200, 400}, {600, 200}); // pixels
    const auto region = awaitResult(task);
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(*region, (CaptureRegion{5, QRectF(100, 100, 200, 100), 2.0}));
}

TEST(RegionSelectorX11, EscapeOnAnyScreenClosesEveryOverlay)
{
    if (!inChild())
        return runInChild(twoScreens());
    ASSERT_EQ(QGuiApplication::screens().size(), 2);

    for (const QPoint pointer : {QPoint(300, 400), QPoint(1100, 400)}) {
        RegionSelector selector(services({{"left", 10}, {"right", 11}}));
        auto task = startSelection(selector);
        ASSERT_EQ(selector.windows().size(), 2);
        xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())});
        xdotool({"key", "a"});
        settle();
        EXPECT_FALSE(task.isDone()) << "only Escape cancels";
        xdotool({"key", "Escape"});
        EXPECT_EQ(awaitResult(task), std::nullopt) << "pointer at " << pointer.x();
        EXPECT_TRUE(selector.windows().isEmpty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        settle();
        for (QWindow* window : QGuiApplication::topLevelWindows())
            EXPECT_FALSE(window->isVisible()) << window->title().toStdString();
    }
}

TEST(RegionSelectorX11, SmallDragsKeepTheOverlayOpen)
{
    if (!inChild())
        return runInChild({});
    RegionSelector selector(services({{QGuiApplication::primaryScreen()->name(), 3}}));
    auto task = startSelection(selector);

    xdotool({"mousemove", "500", "500", "click", "1"});
    dragWithMouse({600, 300}, {608, 400}); // 8 x 100
    dragWithMouse({700, 300}, {800, 308}); // 100 x 8
    ASSERT_EQ(selector.windows().size(), 1);
    EXPECT_TRUE(waitUntil(
        [&] {
            return !selector.windows().isEmpty()
                   && selector.windows().first()->view()->drag().selection() == QRectF(700, 300, 100, 8);
        },
        loadedWait))
        << "the small selection stays drawn";
    settle();
    EXPECT_FALSE(task.isDone());
    ASSERT_EQ(selector.windows().size(), 1);
    EXPECT_TRUE(selector.windows().first()->isVisible());

    dragWithMouse({900, 600}, {909, 609});
    const auto region = awaitResult(task);
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(region->rect, QRectF(900, 600, 9, 9));
}

TEST(RegionSelectorX11, RatioKeepsWidthToHeight)
{
    if (!inChild())
        return runInChild({});
    struct Case {
        QPoint to;
        QRectF expected;
    };
    // From (400, 300): 320 x 90 and 160 x 200 both become 160 x 90 at 16:9.
    const Case cases[] = {{{720, 390}, {400, 300, 160, 90}},
                          {{560, 500}, {400, 300, 160, 90}},
                          {{240, 100}, {240, 210, 160, 90}}};
    RegionSelector selector(services({{QGuiApplication::primaryScreen()->name(), 3}}));
    for (const Case& c : cases) {
        auto task = startSelection(selector, 16.0 / 9);
        dragWithMouse({400, 300}, c.to);
        const auto region = awaitResult(task);
        ASSERT_TRUE(region.has_value());
        EXPECT_EQ(region->rect, c.expected) << c.to.x() << "," << c.to.y();
    }
}

TEST(RegionSelectorX11, DragPastItsScreenStopsAtTheEdge)
{
    if (!inChild())
        return runInChild(twoScreens());
    ASSERT_NE(screenNamed("right"), nullptr);
    // The right screen has no display number of its own: it reports the main display's.
    RegionSelector selector(services({{"left", 10}}, 7));
    auto task = startSelection(selector);
    dragWithMouse({1000, 500}, {500, 700}); // from the right screen well into the left one
    const auto region = awaitResult(task);
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(*region, (CaptureRegion{7, QRectF(0, 500, 280, 200), 1.0}));
}

TEST(RegionSelectorX11, SelectorGoneEndsTheSelectionAsCancelled)
{
    if (!inChild())
        return runInChild({});
    auto selector = std::make_unique<RegionSelector>(services({}));
    auto task = startSelection(*selector);
    selector.reset();
    EXPECT_EQ(awaitResult(task), std::nullopt);
    settle();
    for (QWindow* window : QGuiApplication::topLevelWindows())
        EXPECT_FALSE(window->isVisible());
}

TEST(RegionSelectorX11, DemonstrationModeLetsTheOverlaysIntoCaptures)
{
    if (!inChild())
        return runInChild(twoScreens());
    SettingsDefaults().setBool("DemoMode", true);
    RegionSelector selector(services({}));
    auto task = startSelection(selector);
    ASSERT_EQ(selector.windows().size(), 2);
    for (CaptureOverlay* overlay : selector.windows())
        EXPECT_TRUE(overlay->windowHandle()->property(AppWindows::shareableProperty).toBool());
    xdotool({"key", "Escape"});
    EXPECT_EQ(awaitResult(task), std::nullopt);
}

} // namespace
