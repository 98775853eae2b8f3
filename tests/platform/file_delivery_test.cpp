#include "model/kelv_error.h"
#include "platform/file_delivery.h"
#include "platform/task.h"
#include "support/tiny_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(FileDelivery, SameFileSystemRenamesOverTheOldFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("export.mp4");
    const QString destination = dir.filePath("Talk.mp4");
    ASSERT_TRUE(write(source, "new"));
    ASSERT_TRUE(write(destination, "old"));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(source).constData(), &before), 0);

    FileDelivery::deliver(source, destination);
    EXPECT_EQ(contents(destination), "new");
    EXPECT_EQ(names(dir.path()), QStringList{"Talk.mp4"});
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(destination).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "moved, not copied";
}

TEST(FileDelivery, AcrossFileSystemsCopiesBesideThenReplaces)
{
    TinyDisk disk("size=4m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    QTemporaryDir dir;
    const QString source = dir.filePath("export.gif");
    QByteArray bytes(3 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    ASSERT_TRUE(write(source, bytes));
    // Delivered once to a new file, then over it.
    for (const QByteArray& old : {QByteArray(), QByteArray("old")}) {
        const QString destination = disk.path() + "/Talk.gif";
        if (!old.isEmpty()) {
            ASSERT_TRUE(write(destination, old));
        }
        FileDelivery::deliver(source, destination);
        EXPECT_EQ(contents(destination), bytes);
        EXPECT_EQ(names(disk.path()), QStringList{"Talk.gif"}) << "no temporary file beside it";
    }
    EXPECT_TRUE(QFileInfo::exists(source)) << "the caller removes its own temporary file";
}

TEST(FileDelivery, FailuresLeaveTheDestinationAsItWas)
{
    // Each row: how the destination's disk is spoiled, and a part of the sentence shown.
    struct Case {
        const char* name;
        std::function<void(TinyDisk&)> spoil;
        QString sentence;
    };
    const QList<Case> cases{
        {"full disk", [](TinyDisk& d) { d.fill(); }, "There is not enough space on the disk to save “Talk.mp4”"},
        {"read-only folder",
         [](TinyDisk& d) {
             ::mount(nullptr, QFile::encodeName(d.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
         },
         "could not be saved (Read-only file system)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TinyDisk disk("size=1m");
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a file system needs root";
        QTemporaryDir dir;
        const QString source = dir.filePath("export.mp4");
        ASSERT_TRUE(write(source, QByteArray(600 << 10, 'n')));
        const QString destination = disk.path() + "/Talk.mp4";
        ASSERT_TRUE(write(destination, QByteArray(300 << 10, 'o')));
        const QStringList before = names(disk.path()) << "filler";
        c.spoil(disk);

        try {
            FileDelivery::deliver(source, destination);
            ADD_FAILURE() << "delivered";
        } catch (const KelvError& e) {
            EXPECT_TRUE(e.message().contains(c.sentence)) << e.message().toStdString();
        }
        EXPECT_EQ(contents(destination), QByteArray(300 << 10, 'o'));
        for (const QString& name : names(disk.path()))
            EXPECT_TRUE(before.contains(name)) << "left behind: " << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(source));
    }
}

TEST(FileDelivery, StopBeforeTheLastStepChangesNothing)
{
    TinyDisk disk("size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    QTemporaryDir dir;
    const QString source = dir.filePath("export.mp4");
    ASSERT_TRUE(write(source, "new"));
    const QString destination = disk.path() + "/Talk.mp4";
    ASSERT_TRUE(write(destination, "old"));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(FileDelivery::deliver(source, destination, stop.get_token()), TaskCancelled);
    EXPECT_EQ(contents(destination), "old");
    EXPECT_EQ(names(disk.path()), QStringList{"Talk.mp4"});
}

} // namespace
