#include "library/folder_copy.h"

#include "model/kelv_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const KelvError& e) {
        return e.message();
    }
    return {};
}

const QString symlinkMessage = "A project contains a symbolic link. Copy was stopped to preserve your files.";

class FolderCopyTest : public testing::Test {
protected:
    QTemporaryDir tmp;
    QString source = tmp.filePath("src.kelvoranrecording");

    void SetUp() override
    {
        writeFile(source + "/project.json", "{}");
        writeFile(source + "/screen.mov", QByteArray(3 * 1024 * 1024 + 17, 'v'));
        writeFile(source + "/.hidden", "h");
        writeFile(source + "/sub/deeper/c.txt", "c");
        QDir().mkpath(source + "/empty");
    }
};

TEST_F(FolderCopyTest, ListsRegularFilesSortedAndRelative)
{
    EXPECT_EQ(FolderCopy::regularFiles(source),
              (QStringList{".hidden", "project.json", "screen.mov", "sub/deeper/c.txt"}));
    // The folder's own path may run through a link; only links inside are refused.
    ASSERT_TRUE(QFile::link(source, tmp.filePath("alias")));
    EXPECT_EQ(FolderCopy::regularFiles(tmp.filePath("alias")).size(), 4);
}

TEST_F(FolderCopyTest, DigestMatchesWholeFileHashAcrossChunks)
{
    QFile f(source + "/screen.mov");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(FolderCopy::fileDigest(source + "/screen.mov"),
              QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    EXPECT_FALSE(messageOf([&] { FolderCopy::fileDigest(tmp.filePath("missing")); }).isEmpty());
}

TEST_F(FolderCopyTest, CopyVerifiesAndDetectsEveryDifference)
{
    const QString copy = tmp.filePath("copy");
    FolderCopy::copyFolder(source, copy);
    EXPECT_NO_THROW(FolderCopy::verifyCopy(source, copy));
    EXPECT_TRUE(QFileInfo(copy + "/empty").isDir());

    const QString differentFiles = "A project already exists with different files. The original library is unchanged.";
    const QString differentBytes = "A project copy could not be verified. The original library is unchanged.";
    struct Case {
        const char* what;
        std::function<void(const QString&)> change;
        QString message;
    } cases[] = {
        {"extra file", [](const QString& c) { writeFile(c + "/extra", "x"); }, differentFiles},
        {"missing file", [](const QString& c) { QFile::remove(c + "/sub/deeper/c.txt"); }, differentFiles},
        {"one byte changed", [](const QString& c) { writeFile(c + "/sub/deeper/c.txt", "d"); }, differentBytes},
        {"tail of a big file",
         [](const QString& c) {
             QFile f(c + "/screen.mov");
             f.open(QIODevice::ReadWrite);
             f.seek(f.size() - 1);
             f.write("w");
         },
         differentBytes},
        {"link inside", [](const QString& c) { QFile::link("/etc/hostname", c + "/sub/link"); }, symlinkMessage},
    };
    for (const Case& c : cases) {
        const QString other = tmp.filePath(QString("case-") + c.what);
        FolderCopy::copyFolder(source, other);
        c.change(other);
        EXPECT_EQ(messageOf([&] { FolderCopy::verifyCopy(source, other); }), c.message) << c.what;
    }
    EXPECT_EQ(messageOf([&] { FolderCopy::verifyCopy(source, tmp.filePath("nowhere")); }),
              "Could not verify the library copy. The original library is unchanged.");
}

TEST_F(FolderCopyTest, CopyRefusesLinksAnywhere)
{
    ASSERT_TRUE(QFile::link(tmp.filePath("outside"), source + "/sub/escape"));
    writeFile(tmp.filePath("outside"), "secret");
    EXPECT_EQ(messageOf([&] { FolderCopy::copyFolder(source, tmp.filePath("copy")); }), symlinkMessage);
    EXPECT_EQ(messageOf([&] { FolderCopy::regularFiles(source); }), symlinkMessage);
    // A link to a folder is refused too, not walked.
    QFile::remove(source + "/sub/escape");
    ASSERT_TRUE(QFile::link(tmp.path(), source + "/loop"));
    EXPECT_EQ(messageOf([&] { FolderCopy::regularFiles(source); }), symlinkMessage);
}

TEST_F(FolderCopyTest, SameContents)
{
    writeFile(tmp.filePath("a"), "same bytes");
    writeFile(tmp.filePath("b"), "same bytes");
    writeFile(tmp.filePath("c"), "same bytez");
    writeFile(tmp.filePath("d"), "same byte");
    EXPECT_TRUE(FolderCopy::sameContents(tmp.filePath("a"), tmp.filePath("b")));
    EXPECT_FALSE(FolderCopy::sameContents(tmp.filePath("a"), tmp.filePath("c")));
    EXPECT_FALSE(FolderCopy::sameContents(tmp.filePath("a"), tmp.filePath("d")));
    EXPECT_FALSE(messageOf([&] { FolderCopy::sameContents(tmp.filePath("a"), tmp.filePath("none")); }).isEmpty());
}

} // namespace
