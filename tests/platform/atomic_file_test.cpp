#include "platform/atomic_file.h"
#include "model/kelv_error.h"
#include "support/thrown_message.h"
#include "support/tiny_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

QString messageOf(const std::function<void()>& action)
{
    return thrownMessage(action).value_or(QString());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QString noSpace =
    QStringLiteral("There is not enough space on the disk to save “%1”. Free some space and try again.");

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

TEST(AtomicFile, AFileWrittenInPiecesIsWholeOrNotThere)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("pieces.json");
    const QList<QByteArray> pieces = {"[1,", QByteArray(200000, '2'), "", ",3]"};
    AtomicFile::write(path, pieces.size(), [&](qsizetype i) { return pieces[i]; });
    EXPECT_EQ(readFile(path), pieces.join());

    // A piece that cannot be made: the old file stays, no part of the new one is left.
    EXPECT_EQ(messageOf([&] {
                  AtomicFile::write(path, 3, [](qsizetype i) -> QByteArray {
                      if (i == 2)
                          throw KelvError(QStringLiteral("No third piece."));
                      return "new";
                  });
              }),
              "No third piece.");
    EXPECT_EQ(readFile(path), pieces.join());
    EXPECT_EQ(entries(tmp.path()), QStringList{"pieces.json"});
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

} // namespace
