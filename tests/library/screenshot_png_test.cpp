// Screenshots become PNG once: RGB when nothing is see-through, checked to decode.
#include "library/screenshot_png.h"

#include "model/kelv_error.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>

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


// A chunk as a PNG holds it: length, type, data and the CRC over type and data.
QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out;
    const quint32 length = quint32(data.size());
    out.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    const QByteArray body = type + data;
    out.append(body);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return out;
}

// A 2 x `rows` RGB file around `filtered` (filter byte and six bytes per row), compressed.
QByteArray rgbFile(quint32 rows, const QByteArray& filtered)
{
    QByteArray header("\0\0\0\2", 4);
    header.append(char(rows >> 24)).append(char(rows >> 16)).append(char(rows >> 8)).append(char(rows));
    header.append("\x08\x02\0\0\0", 5);
    QByteArray packed(int(compressBound(uLong(filtered.size()))), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(filtered.constData()),
              uLong(filtered.size()), Z_BEST_SPEED);
    packed.resize(qsizetype(packedSize));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", {});
}

// Files whose every chunk passes its CRC, yet whose pixels would not read back as promised:
// as small as a screen, and as tall as a scrolling screenshot, whose rows are inflated a
// slice at a time.
TEST(ScreenshotPng, FilesWhosePixelsDoNotReadBackWholeAreRefused)
{
    const QByteArray row("\0\1\2\3\4\5\6", 7);
    const QByteArray badFilter("\5\1\2\3\4\5\6", 7);
    // 10 million rows of seven bytes unpack to more than the 64 MiB inflated in one go.
    for (const quint32 rows : {2u, 10000000u}) {
        SCOPED_TRACE(rows);
        const QByteArray sound = row.repeated(rows);
        QByteArray wrongSum = rgbFile(rows, sound);
        // The last four bytes of the pixel data are its Adler-32; the chunk's CRC is made again.
        const qsizetype idat = wrongSum.indexOf("IDAT");
        const qsizetype idatLength = qsizetype(quint8(wrongSum[idat - 4])) << 24 | qsizetype(quint8(wrongSum[idat - 3])) << 16
                                     | qsizetype(quint8(wrongSum[idat - 2])) << 8 | quint8(wrongSum[idat - 1]);
        QByteArray data = wrongSum.mid(idat + 4, idatLength);
        data[data.size() - 1] = char(data[data.size() - 1] ^ 0x01);
        wrongSum = wrongSum.left(idat - 4) + chunk("IDAT", data) + chunk("IEND", {});
        const struct {
            const char* name;
            QByteArray bytes;
        } cases[] = {
            {"fewer rows than the header promises", rgbFile(rows + 1, sound)},
            {"more rows than the header promises", rgbFile(rows - 1, sound)},
            {"a last row with a filter no reader knows", rgbFile(rows, sound.chopped(7) + badFilter)},
            {"pixel data under a wrong check sum", wrongSum},
            {"cut off inside the pixel data", rgbFile(rows, sound).chopped(20)},
        };
        ASSERT_EQ(ScreenshotPng::checked(rgbFile(rows, sound)).size, QSize(2, int(rows))); // the fixture is sound
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_THROW(ScreenshotPng::checked(c.bytes), KelvError);
        }
    }
}

TEST(ScreenshotPng, AStoppedEncodeIsRefused)
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(qRgb(20, 120, 200));
    EXPECT_EQ(ScreenshotPng::encode(image, ScreenshotPng::compressionLevel, [] { return false; }).size, image.size());
    EXPECT_THROW(ScreenshotPng::encode(image, ScreenshotPng::compressionLevel, [] { return true; }), KelvError);
}

} // namespace
