#include "library/atomic_file.h"
#include "library/project_file.h"
#include "library_fixture.h"
#include "support/tiny_disk.h"

#include <sys/stat.h>

namespace {

using namespace LibraryFixture;

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QString noSpace = QStringLiteral("There is not enough space on the disk to save “%1”. Free some space and try again.");

TEST(AtomicFile, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("notes.json");
    AtomicFile::write(path, "first");
    EXPECT_EQ(readFile(path), "first");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    AtomicFile::write(path, QByteArray(300000, 'x'));
    EXPECT_EQ(readFile(path), QByteArray(300000, 'x'));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    AtomicFile::write(path, QByteArray());
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(entries(tmp.path()), QStringList{"notes.json"});
}

TEST(AtomicFile, AFolderThatIsNotThereIsASentence)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("missing/notes.json");
    EXPECT_EQ(messageOf([&] { AtomicFile::write(path, "x"); }),
              QStringLiteral("“%1” could not be saved (No such file or directory).").arg(path));
    EXPECT_TRUE(entries(tmp.path()).isEmpty());
}

// On a full disk nothing is written, the old file stays as it was, and no piece of the new
// one is left behind; once there is room again the same save goes through.
TEST(AtomicFile, AFullDiskLeavesTheOldFile)
{
    TinyDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    const QString path = disk.path() + "/project.json";
    AtomicFile::write(path, "old contents");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a few bytes", "new"},
        {"larger than any buffer", QByteArray(1 << 20, 'n')},
    };
    disk.fill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf([&] { AtomicFile::write(path, c.bytes); }), noSpace.arg("project.json"));
        EXPECT_EQ(readFile(path), "old contents");
        EXPECT_EQ(entries(disk.path()), (QStringList{"filler", "project.json"}));
    }
    disk.release();
    AtomicFile::write(path, "new");
    EXPECT_EQ(readFile(path), "new");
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

} // namespace
