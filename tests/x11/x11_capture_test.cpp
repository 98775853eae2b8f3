// The X11 back end on a real server: listing, grabbing displays and windows, hiding.
#include "capture/capture_service.h"
#include "model/kelv_error.h"
#include "platform/memory_defaults.h"
#include "platform/x11/x11_screen_capture.h"
#include "platform/x11/x11_session.h"
#include "support/fake_screen_capture.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "private_display.h" // Xlib last: its macros clash with Qt's headers

namespace {

constexpr unsigned long red = 0xff0000, green = 0x00ff00, blue = 0x0000ff;

// Whether every pixel of the image has this colour.
bool allOf(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return !image.isNull();
}

class X11Capture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        ASSERT_TRUE(client.ok());
        // The back end comes first, as in the program: windows made later keep their
        // contents even where covered.
        capture = std::make_unique<X11ScreenCapture>(server.name());
    }

    CaptureService service()
    {
        return CaptureService(*capture, *capture, media, defaults, [] {
            CaptureVisibility::OwnProcess own;
            own.processID = QCoreApplication::applicationPid();
            own.bundleIdentifier = "Kelvoran";
            return own;
        });
    }

    const ShareableWindow* find(const ShareableContent& content, std::uint32_t id)
    {
        for (const ShareableWindow& w : content.windows)
            if (w.windowID == id)
                return &w;
        return nullptr;
    }

    PrivateDisplay server;
    TestClient client{server.name()};
    std::unique_ptr<X11ScreenCapture> capture;
    FakeMediaAccess media;
    MemoryDefaults defaults;
};

TEST_F(X11Capture, TheScreenIsOneDisplayThatIsAlsoTheMainOne)
{
    const ShareableContent content = capture->shareableContent();
    ASSERT_EQ(content.displays.size(), 1);
    const ShareableDisplay& display = content.displays.front();
    EXPECT_NE(display.displayID, 0u);
    EXPECT_EQ(display.frame, QRect(0, 0, 640, 480));
    EXPECT_EQ(content.mainDisplayID, display.displayID);
    // This process is among the applications even without a window on this display.
    bool self = false;
    for (const RunningApplication& app : content.applications)
        self = self || app.processID == QCoreApplication::applicationPid();
    EXPECT_TRUE(self);
}

TEST_F(X11Capture, WindowsAreListedFrontFirstWithTitlesProcessesAndFrames)
{
    const auto back = client.window({10, 20, 200, 100}, red, "Back – ünïcode", 1234, "Painter");
    const auto front = client.window({50, 60, 120, 80}, green, "Front", 0);
    const auto classOnly = client.window({300, 60, 120, 80}, green, "Notes", 0, "Mousepad");
    const auto hidden = client.window({0, 0, 50, 50}, blue, "Hidden", 99);
    client.unmap(hidden);

    const ShareableContent content = capture->shareableContent();
    QList<std::uint32_t> order;
    for (const ShareableWindow& w : content.windows)
        order.append(w.windowID);
    EXPECT_EQ(order, (QList<std::uint32_t>{classOnly, front, back}));

    const ShareableWindow* b = find(content, back);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->title, QString::fromUtf8("Back – ünïcode"));
    EXPECT_EQ(b->frame, QRectF(10, 20, 200, 100));
    ASSERT_TRUE(b->owningApplication);
    EXPECT_EQ(b->owningApplication->processID, 1234);
    EXPECT_EQ(b->owningApplication->bundleIdentifier, "Painter");
    EXPECT_FALSE(find(content, front)->owningApplication); // no process given
    // No process but a class: the class names the application; no process is listed for it.
    const ShareableWindow* c = find(content, classOnly);
    ASSERT_TRUE(c && c->owningApplication);
    EXPECT_EQ(c->owningApplication->applicationName, "Mousepad");
    EXPECT_EQ(c->owningApplication->processID, 0);
    for (const RunningApplication& app : content.applications)
        EXPECT_NE(app.processID, 0) << app.applicationName.toStdString();
    bool painterListed = false;
    for (const RunningApplication& app : content.applications)
        painterListed = painterListed || app.processID == 1234;
    EXPECT_TRUE(painterListed);
}

TEST_F(X11Capture, AWindowManagersClientListIsFollowedWhenThereIsOne)
{
    const auto a = client.window({10, 10, 50, 50}, red, "A");
    const auto b = client.window({20, 20, 50, 50}, green, "B");
    const auto unmanaged = client.window({30, 30, 50, 50}, blue, "Not a client");
    const auto gone = client.window({40, 40, 50, 50}, blue, "Closed");
    client.destroy(gone);
    // The manager's stacking order wins over the server's; a stale entry is skipped.
    client.announceClients({b, gone, a});
    QList<std::uint32_t> order;
    for (const ShareableWindow& w : capture->shareableContent().windows)
        order.append(w.windowID);
    EXPECT_EQ(order, (QList<std::uint32_t>{a, b}));
    EXPECT_FALSE(order.contains(unmanaged));
}

TEST_F(X11Capture, RegionStillHasTheScreensPixelsAtTheRegionsPlace)
{
    client.window({100, 100, 50, 40}, red, "Red");
    const ShareableContent content = capture->shareableContent();

    struct Row {
        QRectF region;
        QSize size;
        QRgb colour;
    };
    const Row rows[] = {
        {{100, 100, 50, 40}, {50, 40}, qRgb(255, 0, 0)},
        {{110.5, 110.5, 9, 9}, {10, 10}, qRgb(255, 0, 0)}, // whole pixels around a fractional region
        {{300, 300, 20, 20}, {20, 20}, qRgb(0, 0, 0)},
    };
    for (const Row& row : rows) {
        const CaptureRegion region{content.mainDisplayID, row.region, 1.0};
        const CaptureSource source = service().makeSource(content, region, std::nullopt);
        const QImage still = runTask(service().screenshot(source));
        EXPECT_EQ(still.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(still.size(), row.size);
        EXPECT_TRUE(allOf(still, row.colour)) << row.region.x();
    }

    const QImage whole = runTask(service().screenshot(service().makeSource(content, std::nullopt, std::nullopt)));
    EXPECT_EQ(whole.size(), QSize(640, 480));
    EXPECT_EQ(whole.pixel(100, 100), qRgb(255, 0, 0));
    EXPECT_EQ(whole.pixel(99, 100), qRgb(0, 0, 0));
    EXPECT_EQ(whole.pixel(149, 139), qRgb(255, 0, 0));
    EXPECT_EQ(whole.pixel(150, 139), qRgb(0, 0, 0));
}

TEST_F(X11Capture, ACoveredWindowIsCapturedWhole)
{
    const auto covered = client.window({50, 50, 200, 150}, blue, "Covered");
    client.window({100, 100, 200, 150}, green, "On top");
    ASSERT_TRUE(capture->readsWindowContents()) << "the server has no Composite extension";

    const ShareableContent content = capture->shareableContent();
    const CaptureSource source = service().makeSource(content, std::nullopt, covered);
    const QImage still = runTask(service().screenshot(source));
    EXPECT_EQ(still.size(), QSize(200, 150));
    EXPECT_TRUE(allOf(still, qRgb(0, 0, 255)));
}

TEST_F(X11Capture, AWindowClosedAfterListingGivesTheGoneMessage)
{
    const auto doomed = client.window({20, 20, 100, 100}, red, "Doomed");
    const ShareableContent content = capture->shareableContent();
    const CaptureSource source = service().makeSource(content, std::nullopt, doomed);
    client.destroy(doomed);
    try {
        runTask(service().screenshot(source));
        ADD_FAILURE() << "a closed window was captured";
    } catch (const KelvError& e) {
        EXPECT_EQ(e.message(), "The selected window is no longer available. Choose a window again.");
    }
    // Off screen counts as gone too, and the connection still works afterwards.
    const auto minimised = client.window({20, 20, 100, 100}, red, "Minimised");
    client.unmap(minimised);
    EXPECT_THROW(capture->grabWindow(minimised, false), ScreenCapture::Gone);
    EXPECT_THROW(capture->grabWindow(0x7fffffff, false), ScreenCapture::Gone);
    EXPECT_EQ(capture->shareableContent().displays.size(), 1);
}

TEST_F(X11Capture, FramesAreReadOnlyWhileTheWindowIsOnScreen)
{
    const auto w = client.window({30, 40, 120, 90}, red, "Framed");
    EXPECT_EQ(capture->windowFrame(w), QRectF(30, 40, 120, 90));
    client.unmap(w);
    EXPECT_FALSE(capture->windowFrame(w));
    client.destroy(w);
    EXPECT_FALSE(capture->windowFrame(w));
}

TEST_F(X11Capture, FramesMayBeReadFromOtherThreadsWhileTheMainThreadCaptures)
{
    const auto w = client.window({30, 40, 120, 90}, red, "Followed");
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (capture->windowFrame(w) != QRectF(30, 40, 120, 90))
                    ++wrong;
        });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(capture->shareableContent().windows.size(), 1);
        EXPECT_EQ(capture->grabWindow(w, false).size(), QSize(120, 90));
    }
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(X11Capture, HiddenWindowsLeaveTheScreenAndComeBack)
{
    const auto w = client.window({200, 200, 60, 60}, red, "Hide me");
    const auto alreadyHidden = client.window({0, 0, 10, 10}, red, "Off");
    client.unmap(alreadyHidden);

    EXPECT_EQ(capture->hideWindows({w, alreadyHidden, 0x7ffffff0}), (QList<std::uint32_t>{w}));
    EXPECT_FALSE(client.isMapped(w));
    EXPECT_TRUE(allOf(capture->grabScreenArea({200, 200, 60, 60}, false), qRgb(0, 0, 0)));

    capture->showWindows({w});
    EXPECT_TRUE(client.isMapped(w));
    EXPECT_FALSE(client.isMapped(alreadyHidden));
    EXPECT_TRUE(allOf(capture->grabScreenArea({200, 200, 60, 60}, false), qRgb(255, 0, 0)));
}

TEST_F(X11Capture, AWindowKeptOnAllDesktopsSaysSoForTheWindowManager)
{
    const auto w = client.window({10, 10, 40, 40}, green, "Pinned");
    const Atom desktop = XInternAtom(client.display(), "_NET_WM_DESKTOP", False);
    // Xlib hands 32-bit items over as longs; the item is the low 32 bits.
    auto desktopOf = [&]() -> std::optional<std::uint32_t> {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(client.display(), Window(w), desktop, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data);
        std::optional<std::uint32_t> value;
        if (data && count == 1 && format == 32)
            value = std::uint32_t(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return value;
    };
    EXPECT_FALSE(desktopOf());
    capture->showOnAllDesktops(w);
    EXPECT_EQ(desktopOf(), 0xFFFFFFFFu);
    capture->showOnAllDesktops(0x7ffffff0); // gone: nothing to place, no error
}

TEST_F(X11Capture, ThePointerIsDrawnOnlyWhenAskedFor)
{
    client.window({0, 0, 640, 480}, 0xffffff, "White");
    client.movePointer({320, 240});
    const QRect around(300, 220, 40, 40);
    const QImage plain = capture->grabScreenArea(around, false);
    const QImage withPointer = capture->grabScreenArea(around, true);
    EXPECT_TRUE(allOf(plain, qRgb(255, 255, 255)));
    EXPECT_FALSE(allOf(withPointer, qRgb(255, 255, 255)));
}

TEST_F(X11Capture, SpareGrabMemoryIsFreedOnlyWhenNoPictureUsesItAndGrabsStillWorkAfter)
{
    client.window({100, 100, 50, 40}, red, "Red");
    const QRect whole(0, 0, 640, 480);
    const size_t screenBytes = 640 * 480 * 4;
    EXPECT_EQ(capture->releaseSpareMemory(), 0u); // nothing grabbed yet

    // A picture still in use keeps its memory, and its pixels, through a release.
    QImage held = capture->grabScreenArea(whole, false);
    EXPECT_EQ(capture->releaseSpareMemory(), 0u);
    EXPECT_EQ(held.pixel(100, 100), qRgb(255, 0, 0));
    EXPECT_EQ(held.pixel(99, 100), qRgb(0, 0, 0));
    held = QImage();
    EXPECT_GE(capture->releaseSpareMemory(), screenBytes);
    EXPECT_EQ(capture->releaseSpareMemory(), 0u); // already gone

    // The next grab sets up its memory again and reads the screen as before.
    client.window({200, 200, 30, 30}, green, "Green");
    const QImage again = capture->grabScreenArea(whole, false);
    EXPECT_EQ(again.pixel(100, 100), qRgb(255, 0, 0));
    EXPECT_EQ(again.pixel(210, 210), qRgb(0, 255, 0));
    EXPECT_EQ(again.pixel(99, 100), qRgb(0, 0, 0));
    EXPECT_EQ(capture->releaseSpareMemory(), 0u);
}

TEST(X11Session, NeedsAnX11DisplayAndNoWayland)
{
    struct Row {
        const char* what;
        QStringList variables;
        bool usable;
    };
    const Row rows[] = {
        {"X11", {"DISPLAY=:3", "XDG_SESSION_TYPE=x11"}, true},
        {"X11 without a session type", {"DISPLAY=:0"}, true},
        {"no display", {"XDG_SESSION_TYPE=x11"}, false},
        {"empty display", {"DISPLAY="}, false},
        {"Wayland with XWayland", {"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0"}, false},
        {"Wayland session", {"DISPLAY=:0", "XDG_SESSION_TYPE=wayland"}, false},
    };
    for (const Row& row : rows) {
        QProcessEnvironment env;
        for (const QString& v : row.variables)
            env.insert(v.section('=', 0, 0), v.section('=', 1));
        const auto problem = x11SessionProblem(env);
        EXPECT_EQ(!problem, row.usable) << row.what;
        if (problem) {
            EXPECT_EQ(*problem,
                      "Kelvoran needs an X11 session to capture the screen. Log in to an X11 session and try again.");
        }
    }
}

TEST(X11Session, WithoutADisplayEveryCaptureSaysSoAndNothingElseFails)
{
    X11ScreenCapture capture(":4095"); // no such display
    EXPECT_FALSE(capture.isConnected());
    const std::function<void()> captures[] = {
        [&] { capture.shareableContent(); },
        [&] { capture.grabDisplay(1, QRect(0, 0, 10, 10), false); },
        [&] { capture.grabWindow(1, false); },
        [&] { capture.grabScreenArea(QRect(0, 0, 10, 10), false); },
    };
    for (const auto& attempt : captures) {
        try {
            attempt();
            ADD_FAILURE() << "captured without a display";
        } catch (const KelvError& e) {
            EXPECT_EQ(e.message(), needsX11SessionMessage());
        }
    }
    EXPECT_FALSE(capture.windowFrame(1));
    EXPECT_TRUE(capture.hideWindows({1, 2}).isEmpty());
    EXPECT_TRUE(capture.screens().isEmpty());
    EXPECT_FALSE(capture.readsWindowContents());
}

} // namespace
