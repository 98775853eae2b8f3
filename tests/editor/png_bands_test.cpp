// The banded PNG writer: any reader gets back exactly the pixels, however the rows split.
#include "rendering/png_bands.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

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

// The data of the file's one IDAT chunk: the zlib stream.
QByteArray idat(const QByteArray& png)
{
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            return png.mid(at + 8, length);
        at += 12 + length;
    }
    return {};
}

QByteArray inflated(const QByteArray& stream, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    auto length = uLongf(size);
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(stream.constData()),
                   uLong(stream.size()))
            != Z_OK
        || qsizetype(length) != size)
        return {};
    return out;
}

// What zlib makes of `data` in a single call, with the settings libpng uses for filtered rows.
QByteArray deflatedAtOnce(const QByteArray& data, int level)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// A band's rows are given to zlib a few megabytes at a time, so a stop can be asked between
// them: the stream must be the very one a single call over all the rows makes. Fewer rows
// than a band, so the picture's rows are one band; rows wide enough for several pieces.
TEST(PngBands, CompressingInPiecesMakesTheStreamOneCallMakes)
{
    struct Case {
        int width, height, level;
    } cases[] = {
        {300, 60, 6},   // one piece
        {30000, 60, 9}, // two pieces, the slowest level
        {50000, 60, 3}, // three pieces
        {50000, 60, 1}, // three pieces, the fastest level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.level);
        const QByteArray stream = idat(PngBands::encode(picture(c.width, c.height), c.level));
        ASSERT_FALSE(stream.isEmpty());
        const QByteArray rows = inflated(stream, qsizetype(c.height) * (3 * qsizetype(c.width) + 1));
        ASSERT_FALSE(rows.isEmpty()) << "the stream does not hold the picture's filtered rows";
        const QByteArray atOnce = deflatedAtOnce(rows, c.level);
        ASSERT_FALSE(atOnce.isEmpty());
        EXPECT_EQ(stream.size(), atOnce.size());
        EXPECT_TRUE(stream == atOnce) << "the stream differs from one compressed in a single call";
    }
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
    EXPECT_EQ(neverStopped, whole) << "a stop never asked for changes nothing";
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
