// The real program on two CPUs, as `taskset -c` makes them, running two MP4 exports (one
// started, its editor left, another recording's started): a whole-display screenshot taken
// then is saved, and the main window taken off the screen for its grab is back, while both
// exports still run.
#include "model/capture_project.h"
#include "model/json_codec.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "support/test_clips.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sched.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

// Pins this process, and so every process it starts from now on, to its first two CPUs.
bool pinToTwoCpus()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    return taken > 0 && ::sched_setaffinity(0, sizeof two, &two) == 0;
}

// A recording package of two minutes of 320 x 180 pictures, set to export at 1920 px and 60 fps:
// an export far longer than the test.
void writePackage(const QString& package, const QString& name, const QDateTime& date)
{
    ASSERT_TRUE(QDir().mkpath(package));
    FfmpegTrackFiles files;
    ASSERT_TRUE(TestClips::writeVideo(QDir(package).filePath("screen.mov"), {QSize(320, 180), 120 * 30, 30, 0}, files));
    CaptureProject project(name, "video", 320, 180);
    project.date = Timestamp::fromDateTime(date);
    project.duration = 120;
    project.edits.end = 120;
    project.edits.exportOptions = VideoExportOptions{1920, 60};
    project.screen = MediaFile{"screen.mov", 0};
    QFile file(QDir(package).filePath("project.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Json::encode(project, Json::Pretty));
}

int packagesIn(const Sandbox& sandbox)
{
    return QDir(QDir(sandbox.captures()).filePath("Recordings"))
        .entryList({"*.kelvoranrecording"}, QDir::Dirs | QDir::Hidden)
        .size();
}

// The files exports are writing beside their destinations in `folder`, with something in them.
QStringList writing(const QString& folder)
{
    QStringList found;
    for (const QFileInfo& file : QDir(folder).entryInfoList({".kelvoran-export-*"}, QDir::Files | QDir::Hidden))
        if (file.size() > 0)
            found.append(file.fileName());
    return found;
}

// Clicks the main window at `at` from its top left corner.
void click(Sandbox& sandbox, const QString& window, QPoint at)
{
    const QRect frame = sandbox.windowGeometry(window);
    sandbox.xdotool({"mousemove", "--sync", QString::number(frame.left() + at.x()),
                     QString::number(frame.top() + at.y()), "click", "1"});
}

// Exports a recording into the home folder, as a user does: `open` shows its editor, then
// Export…, Choose file…, and the name the file dialog proposes.
void exportRecording(Sandbox& sandbox, const QString& window, const std::function<void()>& open)
{
    ASSERT_TRUE(sandbox.exportWithProposedName([&] {
        open();
        click(sandbox, window, {sandbox.windowGeometry(window).width() - 45, 52}); // Export…
    })) << "no export sheet or no file dialog";
}

TEST(ExportsBesideScreenshot, AWholeDisplayScreenshotIsSavedAndTheWindowBackWhileTwoExportsRun)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    ASSERT_TRUE(pinToTwoCpus());
    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    const QDateTime now = QDateTime::currentDateTime();
    const QString first = sandbox.root.filePath("First.kelvoranrecording");
    const QString second = sandbox.root.filePath("Second.kelvoranrecording");
    ASSERT_NO_FATAL_FAILURE(writePackage(first, "First", now.addDays(-1)));
    ASSERT_NO_FATAL_FAILURE(writePackage(second, "Second", now));
    const QString home = sandbox.root.filePath("home");

    // Both recordings go into the library; the second one's editor is open.
    ASSERT_TRUE(sandbox.start({first})) << "the launch did not finish";
    ASSERT_FALSE(sandbox.mainWindow().isEmpty()) << "no window";
    ASSERT_EQ(sandbox.request(second), 0);
    ASSERT_TRUE(waitUntil([&] { return packagesIn(sandbox) == 2; }, 20000)) << "the second recording was not imported";
    const QStringList window = sandbox.mainWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window";
    ASSERT_NO_FATAL_FAILURE(exportRecording(sandbox, window.first(), [] {}));
    ASSERT_TRUE(waitUntil([&] { return writing(home).size() == 1; }, 60000)) << "the first export never wrote";

    // Its editor left for the library, where the other, older recording is the second card.
    ASSERT_NO_FATAL_FAILURE(exportRecording(sandbox, window.first(), [&] {
        click(sandbox, window.first(), {68, 161}); // Library, in the sidebar
        click(sandbox, window.first(), {689, 240});
    }));
    ASSERT_TRUE(waitUntil([&] { return writing(home).size() == 2; }, 60000)) << "the second export never wrote";

    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(sandbox.request("kelvoran://capture?destination=library"), 0);
    const qint64 asked = clock.elapsed(); // a second process, started on the same busy CPUs
    // Generous: the point is that it comes while the exports run, not after them.
    const bool back = waitUntil(
        [&] {
            return sandbox.screenshots().size() == 1
                   && !sandbox.xdotool({"search", "--onlyvisible", "--name", "^Kelvoran$"}).isEmpty();
        },
        60000);
    const qint64 took = clock.elapsed();
    const QStringList stillWriting = writing(home);
    EXPECT_TRUE(back) << "no screenshot, or no window, " << took << " ms after the request";
    EXPECT_EQ(stillWriting.size(), 2) << "the screenshot came only as an export ended, " << took
                                      << " ms after the request";
    if (back)
        std::printf("With two exports running the screenshot was saved and the window back %lld ms after the request "
                    "(%lld ms after the program had it).\n",
                    static_cast<long long>(took), static_cast<long long>(took - asked));
    EXPECT_FALSE(QFileInfo::exists(QDir(home).filePath("First.mp4")));
    EXPECT_FALSE(QFileInfo::exists(QDir(home).filePath("Second.mp4")));

    // Quitting cancels both exports; nothing is left beside their destinations.
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    ASSERT_TRUE(sandbox.app.waitForFinished(60000)) << "the program did not end on SIGTERM";
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox.app.exitCode(), 0);
    EXPECT_EQ(QDir(home).entryList({".kelvoran-export-*"}, QDir::Files | QDir::Hidden), QStringList{});
}

} // namespace
