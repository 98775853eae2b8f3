#include "library/bookmark.h"

#include "model/kelv_error.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Bookmark, RoundTripsAndReportsStaleness)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("Caps é 😀");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray data = Bookmark::create(folder + "/");
    EXPECT_EQ(data, folder.toUtf8());
    Bookmark::Resolved resolved = Bookmark::resolve(data);
    EXPECT_EQ(resolved.path, folder);
    EXPECT_FALSE(resolved.stale);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    resolved = Bookmark::resolve(data);
    EXPECT_EQ(resolved.path, folder);
    EXPECT_TRUE(resolved.stale);
}

TEST(Bookmark, MalformedDataIsAnError)
{
    for (const QByteArray& data :
         {QByteArray(), QByteArray("relative/path"), QByteArray("/bad\xff\xfe utf8"), QByteArray("/a\0b", 4)})
        EXPECT_THROW(Bookmark::resolve(data), KelvError) << data.toStdString();
}

} // namespace
