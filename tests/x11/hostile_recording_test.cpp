// The real program handed recordings it cannot trust: a project.json whose size or length
// no recording has, a track whose headers claim a picture no recording has, and a SIGTERM
// while the editor decodes. None crashes it, none is copied where it is refused, and the
// program ends cleanly when told to. The sentences are checked where the model shows them
// (app_model_url_test.cpp, composed_preview_player_test.cpp); here it is the running program.
#include "model/capture_project.h"
#include "support/test_clips.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

// Xlib last: its macros clash with Qt and GoogleTest names.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

// A package outside the library: its project and the screen track made by `makeScreen`.
QString writePackage(const QString& folder, const CaptureProject& project,
                     const std::function<bool(const QString&)>& makeScreen)
{
    if (!QDir().mkpath(folder))
        return {};
    QFile file(QDir(folder).filePath("project.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(project.toJson()).toJson()) <= 0)
        return {};
    file.close();
    return makeScreen(QDir(folder).filePath("screen.mov")) ? folder : QString();
}

CaptureProject recording(double width, double height, double duration)
{
    CaptureProject project("Hostile", "video", width, height);
    project.duration = duration;
    project.edits.end = duration;
    project.screen = MediaFile{"screen.mov", 0};
    return project;
}

// An H.264 test pattern of `seconds` with a single key frame, so every seek decodes from the
// start.
bool longGop(const QString& path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=30", "-t",
                            QString::number(seconds), "-c:v", "libx264", "-preset", "ultrafast", "-g", "100000",
                            "-pix_fmt", "yuv420p", path});
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

bool smallScreen(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=30", "-t", "2",
                            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

int packagesIn(const Sandbox& sandbox)
{
    return QDir(QDir(sandbox.captures()).filePath("Recordings"))
        .entryList({"*.kelvoranrecording"}, QDir::Dirs | QDir::Hidden)
        .size();
}

// The program's windows titled Kelvoran: its main window and, once one shows, the alert.
QStringList kelvoranWindows(const Sandbox& sandbox)
{
    return sandbox.xdotool({"search", "--onlyvisible", "--pid", QString::number(sandbox.app.processId()), "--name",
                            "^Kelvoran$"});
}

// Seconds of processor time the process has used.
double cpuSeconds(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing parenthesis; user and system time are the 12th
    // and 13th of them.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// SIGTERM, then the program must end by itself and cleanly. How long it took is printed,
// not judged: timings belong to bench/quit_bench.sh.
void expectCleanQuit(Sandbox& sandbox, const char* what)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    ASSERT_TRUE(sandbox.app.waitForFinished(120000)) << what << ": still running two minutes after SIGTERM";
    std::printf("%s: ended %lld ms after SIGTERM\n", what, static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit) << what;
    EXPECT_EQ(sandbox.app.exitCode(), 0) << what;
}

// Sizes and lengths no recording has are refused as the package is opened: an alert says
// so, nothing is copied into the library, and the program carries on.
TEST(HostileRecording, ImpossibleSizesAndLengthsAreRefusedAtOpen)
{
    PrivateDisplay display(QSize(1280, 800));
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    QTemporaryDir outside;
    struct Case {
        const char* what;
        CaptureProject project;
    };
    const Case cases[] = {
        {"40000 × 40000", recording(40000, 40000, 2)},
        {"a million pixels a side", recording(1e6, 1e6, 2)},
        {"16000 × 16000", recording(16000, 16000, 2)},
        {"1e300 seconds", recording(320, 180, 1e300)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString package =
            writePackage(outside.filePath(QString("%1.kelvoranrecording").arg(++n)), c.project, smallScreen);
        ASSERT_FALSE(package.isEmpty());
        Sandbox sandbox(display.name(), {});
        ASSERT_TRUE(sandbox.start({package})) << "the launch did not finish";
        ASSERT_TRUE(waitUntil([&] { return kelvoranWindows(sandbox).size() >= 2; }, 60000)) << "no alert";
        EXPECT_EQ(packagesIn(sandbox), 0) << "a refused recording is not copied";
        EXPECT_EQ(sandbox.app.state(), QProcess::Running);
        expectCleanQuit(sandbox, c.what);
    }
}

// A track whose headers claim 16000 × 16000 pictures behind a project of an ordinary size:
// the recording is imported, and its editor says why it shows nothing instead of decoding.
TEST(HostileRecording, ATrackLargerThanAnyRecordingOpensToAnAlert)
{
    PrivateDisplay display(QSize(1280, 800));
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    QTemporaryDir outside;
    const QString package = writePackage(outside.filePath("Claims.kelvoranrecording"), recording(1280, 720, 4),
                                         [](const QString& path) { return TestClips::movieClaiming(path, {16000, 16000}); });
    ASSERT_FALSE(package.isEmpty());
    Sandbox sandbox(display.name(), {});
    ASSERT_TRUE(sandbox.start({package})) << "the launch did not finish";
    ASSERT_TRUE(waitUntil([&] { return kelvoranWindows(sandbox).size() >= 2; }, 60000)) << "no alert";
    EXPECT_EQ(packagesIn(sandbox), 1);
    EXPECT_EQ(sandbox.app.state(), QProcess::Running);
    expectCleanQuit(sandbox, "a track claiming 16000 × 16000");
}

// SIGTERM while the editor decodes a long recording for its preview and thumbnails: the
// program does not wait for pictures it will never show.
TEST(HostileRecording, SigtermEndsTheProgramWhileTheEditorDecodes)
{
    PrivateDisplay display(QSize(1280, 800));
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    QTemporaryDir outside;
    const QString package = writePackage(outside.filePath("Long.kelvoranrecording"), recording(1280, 720, 120),
                                         [](const QString& path) { return longGop(path, 120); });
    ASSERT_FALSE(package.isEmpty());
    Sandbox sandbox(display.name(), {});
    ASSERT_TRUE(sandbox.start({package})) << "the launch did not finish";
    ASSERT_TRUE(waitUntil([&] { return packagesIn(sandbox) == 1; }, 60000)) << "the recording was not opened";
    // The editor spends about 4.5 s of processor time on this recording once it is open (about
    // 0.7 s of it on its window), then rests: a second and a half in, it is decoding.
    const qint64 pid = sandbox.app.processId();
    const double opened = cpuSeconds(pid);
    ASSERT_TRUE(waitUntil([&] { return cpuSeconds(pid) > opened + 1.5; }, 120000)) << "the editor decoded nothing";
    expectCleanQuit(sandbox, "the editor decoding");
}

} // namespace
