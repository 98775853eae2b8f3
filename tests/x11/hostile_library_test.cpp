// The real program against a capture folder it does not control: a pipe among the
// screenshots, and a disk that is full when a screenshot is saved.
#include <QDir>
#include <QFileSystemWatcher>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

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

    // The attempt is over once the folder has changed and holds no file being written.
    const QString screenshots = QDir(sandbox.captures()).filePath("Screenshots");
    QFileSystemWatcher watcher({screenshots});
    int changes = 0;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, [&] { ++changes; });
    const auto settled = [&] {
        const QStringList names = QDir(screenshots).entryList(QDir::Files | QDir::Hidden);
        return changes > 0 && std::all_of(names.begin(), names.end(), [](const QString& n) { return n.endsWith(".png"); });
    };
    disk.fill();
    sandbox.request("kelvoran://capture?destination=library");
    ASSERT_TRUE(waitUntil(settled, 20000)) << "the first screenshot was never attempted";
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
