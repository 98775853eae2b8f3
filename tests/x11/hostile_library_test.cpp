// The real program against a capture folder it does not control: a pipe among the
// screenshots, and a disk that is full when a screenshot is saved.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/tiny_disk.h"
// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

// Opening a pipe for reading waits for a writer; the launch must not.
TEST(HostileLibrary, APipeNamedLikeAScreenshotDoesNotHoldUpTheLaunch)
{
    PrivateDisplay server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {});
    const QString screenshots = QDir(sandbox.captures()).filePath("Screenshots");
    ASSERT_TRUE(QDir().mkpath(screenshots));
    ASSERT_EQ(::mkfifo(QFile::encodeName(screenshots + "/Pipe.png").constData(), 0644), 0);
    ASSERT_TRUE(sandbox.start()) << "the launch did not finish";
    // The program answers: its window comes up and it ends when asked to.
    EXPECT_FALSE(sandbox.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kelvoran$"}).isEmpty());
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    ASSERT_TRUE(sandbox.app.waitForFinished(10000)) << "the program is stuck";
    EXPECT_EQ(sandbox.app.exitCode(), 0);
}

// A screenshot that cannot be written leaves neither a file nor a record, and once there is
// room again the next one is saved whole.
TEST(HostileLibrary, AScreenshotOnAFullDiskLeavesNothingBehind)
{
    PrivateDisplay server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    TinyDisk disk("size=1m", sandbox.captures());
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    ASSERT_TRUE(QDir().mkpath(QDir(sandbox.captures()).filePath("Screenshots")));
    ASSERT_TRUE(sandbox.start());

    // The attempt is over once the file it wrote into the folder is closed, whether or not
    // it ever got a name there.
    const QString screenshots = QDir(sandbox.captures()).filePath("Screenshots");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(screenshots).constData(), IN_CLOSE_WRITE), 0);
    const auto closed = [&] {
        char events[4096];
        return ::read(watch, events, sizeof events) > 0;
    };
    disk.fill();
    sandbox.request("kelvoran://capture?destination=library");
    const bool attempted = waitUntil(closed, 20000);
    ::close(watch);
    ASSERT_TRUE(attempted) << "the first screenshot was never attempted";
    disk.release();
    EXPECT_EQ(sandbox.request("kelvoran://capture?destination=library"), 0);
    ASSERT_TRUE(waitUntil([&] { return !sandbox.records().isEmpty(); }, 20000)) << "no screenshot saved";
    const QStringList files = sandbox.screenshots();
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    EXPECT_EQ(QImage(files.first()).size(), QSize(640, 480));
    const QJsonArray records = sandbox.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().toObject().value("savedImagePath").toString(), files.first());
    EXPECT_EQ(sandbox.app.state(), QProcess::Running);
}

} // namespace
