// The library's cards read pictures on worker threads that the program waits for as it ends:
// a picture of many pixels (from a file of a few hundred kilobytes) must not hold the exit.
#include "library/thumbnail_cache.h"
#include "platform/quit_request.h"
#include "support/event_wait.h"
#include "support/large_pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Where this process has come to in its reading of `file`; -1 while it does not hold it open.
qint64 readingPosition(const QString& file)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() != file)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("pos:"))
                return line.mid(4).trimmed().toLongLong();
    }
    return -1;
}

// The quit flag is never cleared, so the reading runs in a child process of its own.
TEST(ThumbnailCacheQuit, AReadOfALargePictureStopsOnceTheProgramIsAskedToQuit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto readAndQuit = [] {
        QTemporaryDir dir;
        const QString written = dir.filePath("Large.png");
        {
            // 10000 x 10000 pixels in about 300 KB, which Qt's reader takes a good while to unpack.
            QFile out(written);
            if (!out.open(QIODevice::WriteOnly)
                || out.write(LargePictures::solidPng(QSize(10000, 10000), QColor(30, 90, 160))) <= 0)
                std::_Exit(3);
        }
        // As the process's open files name it.
        const QString file = QFileInfo(written).canonicalFilePath();
        const qint64 size = QFileInfo(file).size();
        ThumbnailCache cache;
        const QUuid id = QUuid::createUuid();
        const QSize box(320, 200);
        QImage card;
        cache.picture(id, file, box, &card);
        // Under way: the reader holds the file and has read only its start.
        qint64 at = -1;
        if (!waitUntil([&] { return (at = readingPosition(file)) > 0 && at < size / 4; }, 120000)) {
            std::fprintf(stderr, "the reading was never seen under way\n");
            std::_Exit(2);
        }
        requestQuit();
        qint64 furthest = at;
        waitUntil(
            [&] {
                furthest = std::max(furthest, readingPosition(file));
                return !cache.busy();
            },
            120000);
        const ThumbnailCache::State state = cache.picture(id, file, box, &card);
        std::fprintf(stderr, "quit at byte %lld of %lld, read up to %lld, %s\n", static_cast<long long>(at),
                     static_cast<long long>(size), static_cast<long long>(furthest),
                     state == ThumbnailCache::State::ready     ? "a card made"
                     : state == ThumbnailCache::State::missing ? "no card"
                                                               : "still reading");
        std::_Exit(state == ThumbnailCache::State::missing && furthest < size / 2 ? 0 : 1);
    };
    EXPECT_EXIT(readAndQuit(), testing::ExitedWithCode(0), "");
}

} // namespace
