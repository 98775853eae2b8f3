// Card pictures read straight from screenshot PNGs: the same picture Qt's reader and smooth
// scaling give, and every file the fast reader does not take handed back to Qt's.
#include "library/png_thumbnail.h"
#include "library/screenshot_png.h"
#include "library/thumbnail_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Four coloured quarters, a gradient over the lower half and fine text-like stripes on top,
// so every filter type turns up in the library's writer.
QImage quarters(QSize size, bool translucent)
{
    QImage image(size, translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool left = x < w / 2, top = y < h / 2;
            QRgb c = left ? (top ? qRgb(220, 40, 40) : qRgb(40, 200, 60)) : (top ? qRgb(30, 60, 230) : qRgb(240, 230, 20));
            if (!top)
                c = qRgb(qRed(c), qGreen(c), (x * 255) / qMax(1, w - 1));
            if (top && (x / 3) % 2 == 0 && (y / 2) % 5 == 0)
                c = qRgb(20, 20, 20);
            line[x] = translucent ? qRgba(qRed(c), qGreen(c), qBlue(c), left ? 255 : 128) : c;
        }
    }
    return image;
}

QByteArray written(const QImage& image, const char* format = "png")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What the cards showed before: Qt's reader, smooth scaling to fit the box.
QImage reference(const QByteArray& png, QSize box)
{
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The mean difference per channel, premultiplied.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                   + std::abs(qBlue(p[col]) - qBlue(q[col])) + std::abs(qAlpha(p[col]) - qAlpha(q[col]));
    }
    return sum / (4.0 * x.width() * x.height());
}

struct Case {
    const char* name;
    QSize size;
    bool translucent;
    bool libraryWriter; // else Qt's
    QSize box;
};

TEST(PngThumbnail, CardsShowThePictureQtsReaderShows)
{
    const Case cases[] = {
        {"full screen, library writer", {1920, 1080}, false, true, {214, 134}},
        {"full screen, Qt writer", {1920, 1080}, false, false, {214, 134}},
        {"translucent, library writer", {800, 600}, true, true, {200, 200}},
        {"tall scrolling shot", {300, 4000}, false, true, {214, 134}},
        {"odd sizes", {333, 97}, false, true, {50, 50}},
        {"one pixel", {1, 1}, false, true, {214, 134}},
        {"smaller than the box: not enlarged", {120, 80}, false, true, {214, 134}},
        {"translucent, smaller than the box", {64, 48}, true, false, {214, 134}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = quarters(c.size, c.translucent);
        const QByteArray png = c.libraryWriter ? ScreenshotPng::encode(source).bytes
                                               : written(c.translucent ? source : source.convertToFormat(QImage::Format_RGB888));
        const std::optional<QImage> card = PngThumbnail::decode(png, c.box);
        ASSERT_TRUE(card.has_value());
        const QImage expected = reference(png, c.box);
        ASSERT_EQ(card->size(), expected.size());
        EXPECT_EQ(card->hasAlphaChannel(), c.translucent);
        if (c.size.width() <= c.box.width() && c.size.height() <= c.box.height()) {
            EXPECT_EQ(card->convertToFormat(QImage::Format_ARGB32_Premultiplied), expected) << "pixel for pixel";
        } else {
            EXPECT_LT(meanDifference(*card, expected), 3.0);
            // Inside each lower quarter the colour is the quarter's.
            const QImage shown = card->convertToFormat(QImage::Format_ARGB32);
            const QRgb lowerLeft = shown.pixel(shown.width() / 4, shown.height() * 3 / 4);
            const QRgb lowerRight = shown.pixel(shown.width() * 3 / 4, shown.height() * 3 / 4);
            EXPECT_NEAR(qRed(lowerLeft), 40, 3);
            EXPECT_NEAR(qGreen(lowerLeft), 200, 3);
            EXPECT_NEAR(qRed(lowerRight), 240, 3);
            EXPECT_NEAR(qGreen(lowerRight), 230, 3);
            EXPECT_NEAR(qAlpha(lowerRight), c.translucent ? 128 : 255, 1);
        }
    }
}

TEST(PngThumbnail, LeavesOtherFilesToQtsReader)
{
    const QImage source = quarters(QSize(64, 40), false);
    QImage palette = source.convertToFormat(QImage::Format_Indexed8);
    const QByteArray good = ScreenshotPng::encode(source).bytes;
    QByteArray corrupt = good;
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x5a);
    // A wrong check sum on pixel data that still inflates.
    QByteArray badSum = good;
    const qsizetype end = good.indexOf("IEND") - 4;
    badSum[end - 1] = char(badSum[end - 1] ^ 0x01);
    const struct {
        const char* name;
        QByteArray bytes;
    } declined[] = {
        {"palette", written(palette)},
        {"16 bits a channel", written(source.convertToFormat(QImage::Format_RGBA64))},
        {"grey", written(source.convertToFormat(QImage::Format_Grayscale8))},
        {"truncated", good.left(good.size() - 30)},
        {"damaged pixel data", corrupt},
        {"wrong check sum", badSum},
        {"no PNG", written(source, "bmp")},
        {"empty", QByteArray()},
    };
    for (const auto& file : declined) {
        SCOPED_TRACE(file.name);
        EXPECT_FALSE(PngThumbnail::decode(file.bytes, QSize(32, 32)).has_value());
    }
}

class ThumbnailFiles : public testing::Test {
protected:
    QTemporaryDir tmp;

    QString save(const QString& name, const QByteArray& bytes)
    {
        QFile file(tmp.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    static QImage await(ThumbnailCache& cache, const QString& file, QSize box, ThumbnailCache::State* state)
    {
        QImage image;
        QElapsedTimer clock;
        clock.start();
        const QUuid id = QUuid::createUuid();
        while ((*state = cache.picture(id, file, box, &image)) == ThumbnailCache::State::loading && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return image;
    }
};

TEST_F(ThumbnailFiles, EveryKindOfFileShowsAndABrokenOneIsMissing)
{
    ThumbnailCache cache;
    ThumbnailCache::State state;
    const QImage source = quarters(QSize(400, 200), false);
    const QString palette = save("palette.png", written(source.convertToFormat(QImage::Format_Indexed8)));
    QImage shown = await(cache, palette, QSize(100, 100), &state);
    EXPECT_EQ(state, ThumbnailCache::State::ready);
    EXPECT_EQ(shown.size(), QSize(100, 50));

    const QString jpeg = save("photo.jpg", written(source, "jpg"));
    shown = await(cache, jpeg, QSize(100, 100), &state);
    EXPECT_EQ(state, ThumbnailCache::State::ready);
    EXPECT_EQ(shown.size(), QSize(100, 50));

    const QByteArray png = ScreenshotPng::encode(source).bytes;
    await(cache, save("cut.png", png.left(png.size() / 2)), QSize(100, 100), &state);
    EXPECT_EQ(state, ThumbnailCache::State::missing);
}

} // namespace
