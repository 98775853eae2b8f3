// The banded PNG writer: any reader gets back exactly the pixels, however the rows split.
#include "rendering/png_bands.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Noise over a gradient: every filter gets rows it wins on, and nothing compresses away.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int noise = (y / 50) % 2 ? int(random.bounded(256)) : 0;
            image.setPixel(x, y, qRgb((x + noise) % 256, (y * 3) % 256, (x * y + noise) % 256));
        }
    return image;
}

QImage read(const QByteArray& bytes)
{
    QBuffer buffer(const_cast<QByteArray*>(&bytes));
    QImageReader reader(&buffer, "png");
    return reader.read();
}

TEST(PngBands, EveryReaderGetsThePixelsBack)
{
    struct Case {
        int width, height, level;
    } cases[] = {
        {1, 1, 3},       // a single pixel, one band
        {3, 63, 1},      // fewer rows than a band
        {257, 700, 3},   // several bands, an odd row length
        {1920, 1080, 3}, // a screen
        {640, 480, 9},   // the slowest level
        {640, 130, 0},   // stored, not compressed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.level);
        const QImage image = picture(c.width, c.height);
        const QByteArray bytes = PngBands::encode(image, c.level);
        ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage decoded = read(bytes);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_FALSE(decoded.hasAlphaChannel());
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), image);
    }
}

TEST(PngBands, OtherOpaqueFormatsAndTheDensityCarryOver)
{
    QImage image = picture(300, 200).convertToFormat(QImage::Format_RGB888);
    image.setDotsPerMeterX(5000);
    image.setDotsPerMeterY(4000);
    const QImage decoded = read(PngBands::encode(image, 3));
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB888), image);
    EXPECT_EQ(decoded.dotsPerMeterX(), 5000);
    EXPECT_EQ(decoded.dotsPerMeterY(), 4000);
}

// Rows filtered as libpng filters them, in bands: the file is hardly larger than Qt's own.
TEST(PngBands, SplittingCostsHardlyAnySize)
{
    const QImage image = picture(1920, 1080);
    QByteArray single;
    QBuffer buffer(&single);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png", (3 * 91 + 8) / 9);
    EXPECT_LT(double(PngBands::encode(image, 3).size()), 1.02 * double(single.size()));
}

// A program that quits must not wait for a huge picture's encode: the stop is asked as rows
// are filtered and as each band is compressed a few megabytes at a time. Bands of more than
// those few megabytes here, so each compression is asked more than once.
TEST(PngBands, AStopAskedAtAnyPointLeavesNoFile)
{
    const QImage image = picture(24000, 700);
    const QByteArray whole = PngBands::encode(image, 3);
    ASSERT_FALSE(whole.isEmpty());

    std::atomic<int> asked = 0;
    const QByteArray neverStopped = PngBands::encode(image, 3, [&asked] {
        ++asked;
        return false;
    });
    EXPECT_EQ(neverStopped, whole) << "compressing in pieces makes the same stream";
    const int asks = asked.load();
    ASSERT_GT(asks, 2 * 10) << "each band is asked several times";

    for (const int stopAt : {1, 2, asks / 2, asks - 1, asks}) {
        SCOPED_TRACE(stopAt);
        std::atomic<int> count = 0;
        const QByteArray stopped = PngBands::encode(image, 3, [&count, stopAt] { return ++count >= stopAt; });
        EXPECT_TRUE(stopped.isEmpty());
        EXPECT_LE(count.load(), asks);
    }
}

} // namespace
