// The real program with interrupted recordings: the Recover sheet shows names it did not write
// as written and reads no file they name, and a signal ends the program during a salvage.
#include "model/capture_project.h"
#include "model/json_codec.h"
#include "support/pipe_trap.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

void writeInterrupted(const QString& package, const QString& name, int day)
{
    ASSERT_TRUE(QDir().mkpath(package));
    CaptureProject project(name, "video", 640, 480);
    project.date = Timestamp::fromDateTime(QDateTime(QDate(2026, 1, day), QTime(12, 0), Qt::UTC));
    project.screen = MediaFile{"screen.mov", 0};
    QFile file(QDir(package).filePath("recording-in-progress.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Json::encode(project, Json::Compact));
}

// The middle of the pixels drawn in the orange of the sidebar's footer: "Recover recordings".
std::optional<QPoint> orangeText(const QImage& screen, const QRect& within)
{
    QRect found;
    for (int y = within.top(); y <= within.bottom() && y < screen.height(); ++y) {
        for (int x = within.left(); x <= within.right() && x < screen.width(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            if (c.red() > 170 && c.green() > 80 && c.green() < 150 && c.blue() < 70)
                found |= QRect(x, y, 1, 1);
        }
    }
    if (found.isEmpty())
        return std::nullopt;
    return found.center();
}

// Clicks "Recover recordings" in the sidebar, once the library has found them, until the
// sheet shows; the sheet's window.
QStringList openRecoverSheet(const Sandbox& sandbox)
{
    std::optional<QPoint> recover;
    const bool offered =
        waitUntil([&] { return (recover = orangeText(sandbox.grabScreen(), QRect(0, 350, 260, 350))).has_value(); },
                  20000);
    EXPECT_TRUE(offered) << "no Recover recordings in the sidebar";
    QStringList sheet;
    for (int attempt = 0; offered && attempt < 5 && sheet.isEmpty(); ++attempt) {
        sandbox.click(*recover);
        waitUntil(
            [&] {
                return !(sheet = sandbox.xdotool({"search", "--onlyvisible", "--name", "^Interrupted recordings$"}))
                            .isEmpty();
            },
            5000);
    }
    EXPECT_FALSE(sheet.isEmpty()) << "the Recover sheet did not show";
    return sheet;
}

TEST(HostileRecoveryApp, NamesThatLookLikeHtmlShowAsWrittenAndTheProgramAnswers)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {});
    const QString recordings = QDir(sandbox.captures()).filePath("Recordings");
    const QString pipePackage = recordings + "/Interrupted.kelvoranrecording";
    ASSERT_TRUE(QDir().mkpath(pipePackage));
    PipeTrap trap(pipePackage + "/pipe");
    ASSERT_TRUE(trap.made());
    ASSERT_NO_FATAL_FAILURE(writeInterrupted(pipePackage, "<img src=\"" + pipePackage + "/pipe\">", 3));
    ASSERT_NO_FATAL_FAILURE(writeInterrupted(recordings + "/Bold.kelvoranrecording", "<b>x</b>", 2));
    ASSERT_NO_FATAL_FAILURE(writeInterrupted(recordings + "/Tom.kelvoranrecording", "Tom & \"Jerry\"", 1));

    ASSERT_TRUE(sandbox.start()) << "the launch did not finish";
    const QStringList window = sandbox.placedMainWindow(QSize(1100, 700));
    ASSERT_FALSE(window.isEmpty()) << "the main window did not come up";
    // The sidebar offers the recordings once the library has found them.
    const QStringList sheet = openRecoverSheet(sandbox);
    ASSERT_FALSE(sheet.isEmpty());
    sandbox.grabScreen("recover-sheet");

    QElapsedTimer answered;
    answered.start();
    EXPECT_EQ(sandbox.request("kelvoran://library"), 0);
    std::cout << "a forwarded request was answered in " << answered.elapsed() << " ms\n";

    QElapsedTimer ended;
    ended.start();
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    ASSERT_TRUE(sandbox.app.waitForFinished(10000)) << "the program is stuck";
    std::cout << "the program ended " << ended.elapsed() << " ms after SIGTERM\n";
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox.app.exitCode(), 0);
    EXPECT_FALSE(trap.opened()) << "a name made the program open the pipe it names";
}

// The salvage's hidden copy in `package`, while it is being made.
std::optional<QFileInfo> partialCopy(const QString& package)
{
    const QFileInfoList hidden = QDir(package).entryInfoList({".*.mov"}, QDir::Files | QDir::Hidden);
    if (hidden.isEmpty())
        return std::nullopt;
    return hidden.first();
}

// The Recover sheet cannot be closed while a salvage runs; a SIGTERM then must still end the
// program at once, and the copy it was making goes.
TEST(HostileRecoveryApp, SigtermEndsTheProgramDuringASalvage)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {});
    const QString package = QDir(sandbox.captures()).filePath("Recordings/Long.kelvoranrecording");
    ASSERT_NO_FATAL_FAILURE(writeInterrupted(package, "Long", 4));
    // About 2 GB of raw frames, made in a moment, which the salvage takes a while to copy.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "8",
                            "-c:v", "rawvideo", "-pix_fmt", "bgra", "-f", "mov", package + "/screen.mov"});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();

    ASSERT_TRUE(sandbox.start()) << "the launch did not finish";
    const QStringList window = sandbox.placedMainWindow(QSize(1100, 700));
    ASSERT_FALSE(window.isEmpty()) << "the main window did not come up";
    const QStringList sheet = openRecoverSheet(sandbox);
    ASSERT_FALSE(sheet.isEmpty());
    sandbox.grabScreen("salvage-sheet");
    // The one row's Recover button, at the right end of the list's first row.
    const QRect frame = sandbox.windowGeometry(sheet.first());
    const QPoint button(frame.right() - 71, frame.top() + 132);
    const qint64 pid = sandbox.app.processId();
    bool copying = false;
    for (int attempt = 0; attempt < 5 && !copying; ++attempt) {
        sandbox.click(button);
        copying = waitUntil([&] { return partialCopy(package).has_value(); }, 5000);
    }
    ASSERT_TRUE(copying) << "the salvage did not start";

    QElapsedTimer ended;
    ended.start();
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    std::cout << "SIGTERM after " << partialCopy(package).value_or(QFileInfo()).size() / 1'000'000 << " MB of "
              << QFileInfo(package + "/screen.mov").size() / 1'000'000 << " MB were copied\n";
    ASSERT_TRUE(sandbox.app.waitForFinished(10000)) << "the program did not end during the salvage";
    std::cout << "the program ended " << ended.elapsed() << " ms after SIGTERM during a salvage\n";
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox.app.exitCode(), 0);
    EXPECT_EQ(QDir(package).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"recording-in-progress.json", "screen.mov"}))
        << "a partial copy or a record was left";
}

} // namespace
