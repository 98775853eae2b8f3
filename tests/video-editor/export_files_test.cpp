// The files the real export engine writes: an MP4 or GIF takes the mode any new file gets,
// and an export killed midway leaves its file beside the destination, under Kelvoran's own
// name, for the next export there to remove.
#include "real_export_engine.h"
#include "video_editor_fakes.h"

#include "platform/export_temporary.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "support/event_wait.h"
#include "support/test_clips.h"
#include "support/tiny_disk.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_exports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A recording of `seconds` of 320 x 180 pictures in its package.
void writeRecording(const QString& package, int seconds)
{
    FfmpegTrackFiles files;
    EXPECT_TRUE(
        TestClips::writeVideo(QDir(package).filePath("screen.mov"), {QSize(320, 180), seconds * 30, 30, 0}, files));
}

// A recording, its editor, and the application's exports over the real engine.
struct Exporting {
    explicit Exporting(int seconds)
    {
        writeRecording(package.path(), seconds);
        project = recordingOf(seconds);
        project.width = 320;
        project.height = 180;
        host.package = package.path();
        state = std::make_unique<VideoEditorState>(editorHost, player, project);
        state->appear();
    }
    // Exports to `destination` and waits for the end; the errors it reported.
    QStringList exportTo(const QString& destination, bool gif)
    {
        exports.start(*state, gif, destination);
        EXPECT_TRUE(waitUntil([&] { return exports.running() == 0; }, 240000));
        return host.errors;
    }

    QTemporaryDir package;
    CaptureProject project;
    FakeVideoEditorHost editorHost;
    FakePreviewPlayer player;
    std::unique_ptr<VideoEditorState> state;
    RealExportEngine engine;
    PackageExportHost host;
    VideoExports exports{engine, host};
};

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// Each kind as a new file takes 0666 less the umask; a file replaced keeps its mode.
TEST(ExportFiles, ExportsTakeTheModeOfANewFile)
{
    Exporting e(2);
    QTemporaryDir out;
    for (const mode_t umask : {mode_t(022), mode_t(027), mode_t(077)}) {
        const mode_t was = ::umask(umask);
        for (const bool gif : {false, true}) {
            SCOPED_TRACE(std::string(gif ? "GIF" : "MP4") + ", umask 0" + std::to_string(umask));
            const QString name = QStringLiteral("New-%1.%2").arg(umask, 0, 8).arg(gif ? "gif" : "mp4");
            ASSERT_EQ(e.exportTo(out.filePath(name), gif), QStringList{});
            EXPECT_EQ(modeOf(out.filePath(name)), 0666 & ~umask);
        }
        ::umask(was);
    }
    const QString kept = out.filePath(QStringLiteral("Private.mp4"));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_EQ(e.exportTo(kept, false), QStringList{});
    EXPECT_GT(QFileInfo(kept).size(), 0);
    EXPECT_EQ(modeOf(kept), mode_t(0600));
}

// A disk full before the export writes: the error names the file chosen, never the one
// written beside it, and the older file there stays whole.
TEST(ExportFiles, AFullDiskIsReportedUnderTheChosenNameAndKeepsTheOlderFile)
{
    Exporting e(2);
    for (const bool gif : {false, true}) {
        SCOPED_TRACE(gif ? "GIF" : "MP4");
        TinyDisk disk("size=256k");
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a file system needs root";
        const QString name = gif ? QStringLiteral("Old.gif") : QStringLiteral("Old.mp4");
        const QString destination = QDir(disk.path()).filePath(name);
        QFile old(destination);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older export");
        old.close();
        disk.fill();

        e.host.errors.clear();
        const QStringList errors = e.exportTo(destination, gif);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(name)) << errors[0].toStdString();
        EXPECT_FALSE(errors[0].contains(".kelvoran-export-")) << errors[0].toStdString();
        QFile kept(destination);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "an older export");
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{name, "filler"}));
    }
}

QStringList temporaries(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (ExportTemporary::isTemporaryName(name))
            found.append(name);
    }
    return found;
}

// Killed outright while it writes, an export leaves its file beside the destination, under
// Kelvoran's own name; the next export there removes it.
TEST(ExportFiles, AnExportKilledMidwayLeavesItsFileForTheNextExportToRemove)
{
    QTemporaryDir package;
    QTemporaryDir out;
    writeRecording(package.path(), 20);
    const QString destination = out.filePath(QStringLiteral("Talk.mp4"));
    QProcess helper;
    helper.start(VIDEO_EXPORT_HELPER, {package.path(), destination, QStringLiteral("20")});
    ASSERT_TRUE(helper.waitForStarted());
    const auto writing = [&] {
        const QStringList found = temporaries(out.path());
        return found.size() == 1 && QFileInfo(out.filePath(found.first())).size() > 0;
    };
    ASSERT_TRUE(waitUntil([&] { return writing() || helper.state() == QProcess::NotRunning; }, 120000));
    ASSERT_EQ(helper.state(), QProcess::Running) << "the export ended before it could be killed";
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished(30000));
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit);

    const QStringList left = temporaries(out.path());
    ASSERT_EQ(left.size(), 1) << "the killed export's file is beside its destination";
    EXPECT_TRUE(left.first().endsWith(".mp4"));
    EXPECT_GT(QFileInfo(out.filePath(left.first())).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(destination)) << "nothing was delivered";

    Exporting next(2);
    ASSERT_EQ(next.exportTo(out.filePath(QStringLiteral("Next.gif")), true), QStringList{});
    EXPECT_EQ(temporaries(out.path()), QStringList{});
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Next.gif"});
}

} // namespace
