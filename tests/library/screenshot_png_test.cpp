// Screenshots become PNG once: RGB when nothing is see-through, checked to decode.
#include "library/screenshot_png.h"

#include "model/kelv_error.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

QImage filled(QImage::Format format, QColor colour, QSize size = {64, 40})
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

TEST(ScreenshotPng, OpaqueImagesAreStoredAsRgbAndSeeThroughOnesKeepTheirAlpha)
{
    QImage hole = filled(QImage::Format_ARGB32_Premultiplied, QColor(10, 200, 30));
    hole.setPixelColor(63, 39, QColor(0, 0, 0, 0));
    struct Case {
        const char* name;
        QImage image;
        bool alpha;
    };
    const Case cases[] = {
        {"grab of a display (opaque ARGB32 premultiplied)",
         filled(QImage::Format_ARGB32_Premultiplied, QColor(10, 200, 30)), false},
        {"opaque ARGB32", filled(QImage::Format_ARGB32, QColor(10, 200, 30)), false},
        {"RGB32", filled(QImage::Format_RGB32, QColor(10, 200, 30)), false},
        {"one see-through pixel", hole, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isOpaque(c.image), !c.alpha);
        const ScreenshotPng png = ScreenshotPng::encode(c.image);
        EXPECT_EQ(png.size, c.image.size());
        QBuffer buffer(const_cast<QByteArray*>(&png.bytes));
        QImageReader reader(&buffer, "png");
        const QImage decoded = reader.read();
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.hasAlphaChannel(), c.alpha);
        EXPECT_EQ(decoded.pixelColor(0, 0), QColor(10, 200, 30));
        if (c.alpha) {
            EXPECT_EQ(decoded.pixelColor(63, 39).alpha(), 0);
        }
    }
}

TEST(ScreenshotPng, EveryLevelGivesTheSamePixels)
{
    QImage image(97, 61, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 4, (x * y) % 256));
    qsizetype stored = 0;
    for (int level : {0, 1, ScreenshotPng::compressionLevel, 9}) {
        const ScreenshotPng png = ScreenshotPng::encode(image, level);
        EXPECT_EQ(QImage::fromData(png.bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied), image) << level;
        if (level == 0)
            stored = png.bytes.size();
        else
            EXPECT_LT(png.bytes.size(), stored) << "level " << level << " compresses";
    }
}

TEST(ScreenshotPng, NothingToEncodeOrBytesThatDoNotDecodeAreRefused)
{
    const QString message = "The screenshot could not be encoded.";
    EXPECT_THROW(ScreenshotPng::encode(QImage()), KelvError);
    const QByteArray good = ScreenshotPng::encode(filled(QImage::Format_RGB32, Qt::red)).bytes;
    // Pixel data that still inflates, under a wrong check sum.
    QByteArray badSum = good;
    const qsizetype end = good.indexOf("IEND") - 4;
    badSum[end - 1] = char(badSum[end - 1] ^ 0x01);
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not an image"), good.left(40), badSum}) {
        try {
            ScreenshotPng::checked(bytes);
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const KelvError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    const ScreenshotPng png = ScreenshotPng::checked(ScreenshotPng::encode(filled(QImage::Format_RGB32, Qt::red)).bytes);
    EXPECT_EQ(png.size, QSize(64, 40));
}

} // namespace
