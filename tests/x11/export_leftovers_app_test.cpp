// The real program killed outright during an export: its file, left beside the destination,
// goes at the next start, and nothing else in that folder does.
#include "model/capture_project.h"
#include "model/json_codec.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "support/test_clips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

const QString foldersKey = QStringLiteral("exportFolders.v1");

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ExportLeftoversApp, TheNextStartRemovesWhatAnExportCutShortLeft)
{
    PrivateDisplay server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    QTemporaryDir videos;
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // What a run killed while it exported leaves: its file, and the folder in its settings.
    const QString leftover = videos.filePath(".kelvoran-export-" + uuid + ".mp4");
    write(leftover, "half a movie");
    const QStringList others{"Talk.mp4", ".kelvoran-export-" + uuid + ".mp4.part", "kelvoran-export-" + uuid + ".mp4"};
    for (const QString& name : others)
        write(videos.filePath(name), "the user's");
    const QByteArray folders = QJsonDocument(QJsonArray{videos.path()}).toJson(QJsonDocument::Compact);
    Sandbox sandbox(server.name(), {{foldersKey, QString::fromUtf8(folders)}});

    ASSERT_TRUE(sandbox.start()) << "the launch did not finish";
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(leftover); }, 20000)) << "the leftover is still there";
    for (const QString& name : others)
        EXPECT_EQ(contents(videos.filePath(name)), "the user's") << name.toStdString();

    // The folder, clean now, is forgotten.
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    ASSERT_TRUE(sandbox.app.waitForFinished(10000));
    SettingsDefaults settings(sandbox.settingsFile());
    EXPECT_FALSE(settings.contains(foldersKey));
}

// A recording package of `seconds` of 320 x 180 pictures.
void writePackage(const QString& package, int seconds)
{
    ASSERT_TRUE(QDir().mkpath(package));
    FfmpegTrackFiles files;
    ASSERT_TRUE(
        TestClips::writeVideo(QDir(package).filePath("screen.mov"), {QSize(320, 180), seconds * 30, 30, 0}, files));
    CaptureProject project("Talk", "video", 320, 180);
    project.duration = seconds;
    project.edits.end = seconds;
    project.screen = MediaFile{"screen.mov", 0};
    write(QDir(package).filePath("project.json"), Json::encode(project, Json::Pretty));
}

QStringList hiddenExports(const QString& folder)
{
    return QDir(folder).entryList({".kelvoran-export-*"}, QDir::Files | QDir::Hidden);
}

TEST(ExportLeftoversApp, AnExportKilledOutrightLeavesNothingAfterTheNextStart)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {});
    const QString package = sandbox.root.filePath("Talk.kelvoranrecording");
    ASSERT_NO_FATAL_FAILURE(writePackage(package, 60));
    // The file dialog opens in the home folder, on the recording's name, over an older export.
    const QDir home(sandbox.root.filePath("home"));
    const QString destination = home.filePath("Talk.mp4");
    write(destination, "an older export");

    const QString temporaryFolder = sandbox.root.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporaryFolder));
    sandbox.env.insert("TMPDIR", temporaryFolder);

    ASSERT_TRUE(sandbox.start({package})) << "the launch did not finish";
    const QStringList window = sandbox.mainWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window";
    // Export… sits at the right end of the editor's header.
    const QRect frame = sandbox.windowGeometry(window.first());
    // The file dialog proposes Talk.mp4.
    ASSERT_TRUE(sandbox.exportWithProposedName([&] { sandbox.click({frame.right() - 45, frame.top() + 52}); }))
        << "no export sheet or no file dialog";
    // The question whether to replace it is the smaller of the two windows of that title.
    QStringList dialog;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (dialog = sandbox.xdotool({"search", "--onlyvisible", "--name", "^Export MP4$"})).size() == 2;
        },
        20000));
    const auto area = [&](const QString& w) {
        const QRect r = sandbox.windowGeometry(w);
        return r.width() * r.height();
    };
    const QString question = area(dialog[0]) < area(dialog[1]) ? dialog[0] : dialog[1];
    sandbox.xdotool({"windowfocus", "--sync", question});
    sandbox.xdotool({"key", "y"});

    // Killed outright while the export writes.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList found = hiddenExports(home.path());
            return found.size() == 1 && QFileInfo(home.filePath(found.first())).size() > 0;
        },
        60000))
        << "the export never wrote beside its destination";
    ASSERT_EQ(sandbox.app.state(), QProcess::Running);
    sandbox.app.kill();
    ASSERT_TRUE(sandbox.app.waitForFinished(10000));
    ASSERT_EQ(sandbox.app.exitStatus(), QProcess::CrashExit);

    const QStringList left = hiddenExports(home.path());
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().endsWith(".mp4"));
    EXPECT_EQ(QDir(temporaryFolder).entryList({"*.mp4"}, QDir::Files | QDir::Hidden), QStringList{})
        << "nothing in the temporary folder, where nobody would find it";
    EXPECT_EQ(contents(destination), "an older export") << "the destination is as it was";

    // The next start removes it, and only it.
    ASSERT_TRUE(sandbox.start()) << "the second launch did not finish";
    EXPECT_TRUE(waitUntil([&] { return hiddenExports(home.path()).isEmpty(); }, 20000)) << "the leftover is still there";
    EXPECT_EQ(contents(destination), "an older export");
    EXPECT_EQ(QDir(package).entryList(QDir::Files), (QStringList{"project.json", "screen.mov"}));
}

} // namespace
