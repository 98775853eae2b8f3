// `kelvoran kelvoran://capture?...` with no Kelvoran running: the real program takes the
// screenshot before any window of its own shows, then shows its main window.
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

TEST(ColdCapture, AScreenshotAskedForAtTheStartIsTakenBeforeAnyWindowShows)
{
    PrivateDisplay server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    // One flat colour on screen: anything of ours in the picture would show.
    QProcess root;
    root.setProcessEnvironment(sandbox.env);
    root.start("xsetroot", {"-solid", "#3366cc"});
    ASSERT_TRUE(root.waitForFinished(10000));

    sandbox.app.setProcessEnvironment(sandbox.env);
    sandbox.app.start(KELVORAN_BINARY, {"kelvoran://capture?destination=library"});
    ASSERT_TRUE(sandbox.app.waitForStarted(10000));
    // Until the picture is on disk, no window of ours is on screen.
    bool windowFirst = false;
    QImage shot;
    QDeadlineTimer deadline(30000);
    while (shot.isNull() && !deadline.hasExpired()) {
        if (!sandbox.xdotool({"search", "--onlyvisible", "--name", "^Kelvoran"}).isEmpty() && sandbox.screenshots().isEmpty())
            windowFirst = true;
        if (!sandbox.screenshots().isEmpty())
            shot = QImage(sandbox.screenshots().first()); // written atomically: whole once there
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_FALSE(shot.isNull()) << "no screenshot";
    EXPECT_FALSE(windowFirst) << "a window of Kelvoran's showed before the screenshot was taken";
    int other = 0;
    for (int y = 0; y < shot.height(); y += 7) {
        for (int x = 0; x < shot.width(); x += 7)
            other += shot.pixel(x, y) != qRgb(0x33, 0x66, 0xcc);
    }
    EXPECT_EQ(other, 0) << "the screenshot shows more than the screen";
    EXPECT_EQ(sandbox.screenshots().size(), 1);

    // Then the main window, as after any capture, and the record of the screenshot.
    EXPECT_FALSE(sandbox.mainWindow().isEmpty()) << "the main window did not come";
    EXPECT_TRUE(waitUntil([&] { return sandbox.records().size() == 1; }, 10000));
}

// The screenshot is saved before the windows are built: its record joins those the library
// already holds, and a request another program sends meanwhile runs once the windows are up.
TEST(ColdCapture, TheFirstScreenshotJoinsTheLibraryAndARequestSentMeanwhileStillRuns)
{
    PrivateDisplay server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    const QString url = "kelvoran://capture?destination=library";

    // A library with one screenshot in it, from an earlier run.
    sandbox.app.setProcessEnvironment(sandbox.env);
    sandbox.app.start(KELVORAN_BINARY, {url});
    ASSERT_TRUE(waitUntil([&] { return sandbox.records().size() == 1; }, 30000));
    sandbox.app.terminate();
    ASSERT_TRUE(sandbox.app.waitForFinished(20000));
    ASSERT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);

    // Started cold again, and asked for one more as soon as it listens: while its own
    // screenshot is on the way, no window is built to take the request.
    sandbox.app.start(KELVORAN_BINARY, {url});
    ASSERT_TRUE(waitUntil([&] { return sandbox.listening(); }, 20000));
    EXPECT_EQ(sandbox.request(url), 0);
    EXPECT_TRUE(waitUntil([&] { return sandbox.records().size() == 3; }, 30000))
        << sandbox.records().size() << " records";
    EXPECT_EQ(sandbox.screenshots().size(), 3);
}

} // namespace
