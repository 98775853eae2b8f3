// A listed screenshot's file may be replaced by anything. A picture whose reader decodes more
// than its header says (an icon's directory says 16 × 16 around a PNG entry of any size; an
// Apple icon's reader gives no size) gets no card and does not open; nor does a JPEG whose
// decoder would hold more coefficients than the bound a guide's open keeps. None is decoded.
#include "library/library.h"
#include "library/thumbnail_cache.h"
#include "library_fixture.h"
#include "support/icon_pictures.h"
#include "support/written_pictures.h"
#include "support/process_memory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>
#include <optional>

namespace {

using namespace LibraryFixture;

ThumbnailCache::State card(ThumbnailCache& cache, const QString& file)
{
    const QUuid id = QUuid::createUuid();
    QImage image;
    ThumbnailCache::State state = ThumbnailCache::State::loading;
    const QDeadlineTimer deadline(120000);
    while ((state = cache.picture(id, file, QSize(200, 150), &image)) == ThumbnailCache::State::loading
           && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return state;
}

TEST_F(LibraryTest, PicturesDecodedPastWhatTheirHeaderSaysGetNoCardAndDoNotOpen)
{
    const QByteArray entry = IconPictures::blackPng({3000, 2000});
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    const struct {
        const char* name;
        QByteArray bytes;
        bool shown;
        std::optional<bool> opens; // in the editor; nothing where that is not this test's
    } cases[] = {
        {"the PNG alone", entry, true, true},
        {"an icon around it", IconPictures::ico(entry), false, false},
        {"an Apple icon around it", IconPictures::icns(entry), false, false},
        {"a progressive JPEG", WrittenPictures::written(photo, "jpeg", true), true, true},
        // Its decoder would hold 1.7 GB of coefficients: no card. The editor opens a picture of
        // that size whole, as any capture within its bound.
        {"a progressive JPEG whose frame says 17000 x 17000",
         WrittenPictures::progressiveClaiming({17000, 17000}),
         false,
         {}},
        // Just past the bound a guide's open keeps: forty million pixels in colour.
        {"a progressive JPEG whose frame says 6500 x 6500", WrittenPictures::progressiveClaiming({6500, 6500}), false, {}},
    };
    ThumbnailCache cache;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString file = screenshots() + "/Replaced.png";
        QDir().mkpath(screenshots());
        writeFile(file, c.bytes);
        ThumbnailCache::State state = ThumbnailCache::State::loading;
        const qint64 held = ProcessMemory::heldWhile([&] { state = card(cache, file); });
        std::printf("%s: %s, %lld MB held at most\n", c.name,
                    state == ThumbnailCache::State::ready ? "card shown" : "no card", static_cast<long long>(held >> 20));
        EXPECT_EQ(state, c.shown ? ThumbnailCache::State::ready : ThumbnailCache::State::missing);
        if (!c.shown) {
            EXPECT_LT(held, qint64(64) << 20) << "the picture was decoded";
        }
        if (c.opens) {
            EXPECT_EQ(Library::openPicture(file).has_value(), *c.opens);
        }
    }
}

} // namespace
