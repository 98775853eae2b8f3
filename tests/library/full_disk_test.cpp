#include "library/project_file.h"
#include "library/recording_recovery.h"
#include "platform/ffmpeg/ffmpeg_track_salvager.h"
#include "recovery_fixture.h"
#include "support/run_task.h"
#include "support/tiny_disk.h"

namespace {

using namespace RecoveryFixture;

const QString noSpace =
    QStringLiteral("There is not enough space on the disk to save “%1”. Free some space and try again.");

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The library's saves on a full disk: a project file keeps its old contents, and a new
// screenshot leaves neither a file nor a record.
class FullDiskLibraryTest : public LibraryTest {
protected:
    TinyDisk disk{"size=1m"};
};

TEST_F(FullDiskLibraryTest, SavesReportTheFullDiskAndLoseNothing)
{
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    const QString root = disk.path() + "/Kelvoran";
    auto library = open(root);
    ASSERT_FALSE(library->problem()) << library->problem()->toStdString();
    CaptureProject recording = makeProject("Talk", "video", day(2));
    library->save(recording);
    const QString projectFile = library->folder(recording) + "/project.json";
    const QByteArray saved = readFile(projectFile);
    ASSERT_FALSE(saved.isEmpty());

    disk.fill();
    recording.favorite = true;
    EXPECT_EQ(messageOf([&] { library->save(recording); }), noSpace.arg("project.json"));
    EXPECT_EQ(readFile(projectFile), saved);
    EXPECT_FALSE(library->projects().first().favorite);

    const QString file = library->newScreenshotURL(QString("Board"));
    EXPECT_EQ(messageOf([&] { library->addScreenshot(pngBytes(64, 64), file, makeProject("Board", "image", day(3))); }),
              noSpace.arg("Board.png"));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(entries(QFileInfo(file).path()), QStringList());
    EXPECT_EQ(library->projects().size(), 1);
    EXPECT_TRUE(storedRecords(root).isEmpty());

    disk.release();
    library->addScreenshot(pngBytes(64, 64), file, makeProject("Board", "image", day(3)));
    EXPECT_EQ(library->projects().size(), 2);
    library->reload();
    EXPECT_EQ(names(library->projects()), (QStringList{"Board", "Talk"}));
}

// Recovering on a disk with no room for the copies says so, instead of claiming that nothing
// could be played, and keeps the package as it was; with room again it recovers.
TEST_F(FullDiskLibraryTest, RecoveryOnAFullDiskAsksForSpaceAndKeepsThePackage)
{
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    const QString root = disk.path() + "/Kelvoran";
    const QString package = root + "/Recordings/Demo.kelvoranrecording";
    CaptureProject project = makeProject("Demo", "video", day(2));
    project.screen = MediaFile{"screen.mov", 0};
    writePackage(package, project);
    auto library = open(root);
    ASSERT_EQ(library->interrupted().size(), 1);
    const CaptureProject interrupted = library->interrupted().first();
    const QMap<QString, QByteArray> before = snapshot(package);

    FfmpegTrackSalvager salvager;
    disk.fill();
    const QString message = messageOf([&] { runTask(RecordingRecovery::recover(interrupted, *library, salvager), 60000); });
    EXPECT_TRUE(message.startsWith("There is not enough free space on the disk to recover this recording: it needs about "))
        << message.toStdString();
    EXPECT_EQ(snapshot(package), before);
    EXPECT_EQ(library->interrupted().size(), 1);

    disk.release();
    const CaptureProject recovered = runTask(RecordingRecovery::recover(interrupted, *library, salvager), 60000);
    EXPECT_TRUE(recovered.screen);
    EXPECT_TRUE(library->interrupted().isEmpty());
}

} // namespace
