// The main window under a real window manager: Kelvoran hides it for each capture and shows
// it again where the user had put it, not where the manager places a new window.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

// Whether a window manager has announced itself on the display's root window.
bool managerRuns(Display* display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display),
                                          XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    return status == Success && count == 1;
}

TEST(MainWindowPlace, ACaptureGivesTheWindowBackWhereTheUserPutIt)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    QProcess manager;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.name());
    manager.setProcessEnvironment(environment);
    manager.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(manager.waitForStarted(10000)) << "openbox did not start";
    TestClient client(server.name());
    ASSERT_TRUE(client.ok());
    ASSERT_TRUE(waitUntil([&] { return managerRuns(client.display()); }, 20000)) << "openbox did not take the display";

    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    ASSERT_TRUE(sandbox.start());
    const QStringList window = sandbox.mainWindow();
    ASSERT_FALSE(window.isEmpty()) << "the main window did not show";
    const QRect placed = sandbox.windowGeometry(window.first());

    // Two places of the user's, each kept across a capture.
    const QPoint places[] = {{420, 230}, {150, 90}};
    int captures = 0;
    for (const QPoint place : places) {
        SCOPED_TRACE(QStringLiteral("moved to %1,%2").arg(place.x()).arg(place.y()).toStdString());
        sandbox.xdotool({"windowmove", "--sync", window.first(), QString::number(place.x()), QString::number(place.y())});
        QRect moved;
        ASSERT_TRUE(waitUntil(
            [&] {
                moved = sandbox.windowGeometry(window.first());
                return !moved.isEmpty() && moved.topLeft() != placed.topLeft()
                       && (moved.topLeft() - place).manhattanLength() < 80;
            },
            10000))
            << "the window did not move";

        ASSERT_EQ(sandbox.request("kelvoran://capture?destination=library"), 0);
        ++captures;
        ASSERT_TRUE(waitUntil([&] { return sandbox.screenshots().size() == captures; }, 20000)) << "no screenshot";
        QRect back;
        EXPECT_TRUE(waitUntil(
            [&] {
                const QStringList shown = sandbox.xdotool({"search", "--onlyvisible", "--name", "^Kelvoran$"});
                back = shown.contains(window.first()) ? sandbox.windowGeometry(window.first()) : QRect();
                return back.topLeft() == moved.topLeft();
            },
            10000))
            << "shown again at " << back.x() << "," << back.y() << " instead of " << moved.x() << "," << moved.y();
        EXPECT_EQ(back.size(), moved.size());
    }
    manager.terminate();
    manager.waitForFinished(5000);
}

} // namespace
