#include "guide_fixtures.h"
#include "guides/guide_file.h"
#include "guides/png_integrity.h"
#include "guides/step_image.h"
#include "model/json_codec.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

#include <zlib.h>

namespace {

QByteArray chunk(const char* type, const QByteArray& body)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + body;
    out += typed;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
                          crc.data());
    return out + crc;
}

QByteArray header(quint32 width, quint32 height, int depth, int colorType, int interlace = 0)
{
    QByteArray body(13, '\0');
    qToBigEndian<quint32>(width, body.data());
    qToBigEndian<quint32>(height, body.data() + 4);
    body[8] = char(depth);
    body[9] = char(colorType);
    body[12] = char(interlace);
    return chunk("IHDR", body);
}

QByteArray deflated(const QByteArray& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    out.resize(qsizetype(size));
    return out;
}

// Rows of an RGB picture `width` wide, each led by its filter byte.
QByteArray rgbRows(int width, int height, char filter = 1)
{
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        raw += filter;
        for (int x = 0; x < width * 3; ++x)
            raw += char((x * 7 + y * 13) & 0xFF);
    }
    return raw;
}

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

QByteArray rgbPng(const QByteArray& rows, int width = 20, int height = 10)
{
    return pngSignature + header(quint32(width), quint32(height), 8, 2) + chunk("IDAT", deflated(rows))
        + chunk("IEND", {});
}

QByteArray written(const QImage& image, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// The fast check never says yes where the full decoder says no, and decodes() always agrees
// with the full decoder.
TEST(StepPictureCheck, AgreesWithTheFullDecoder)
{
    const QImage picture = GuideFixtures::picture(64, 40);
    const QByteArray good = rgbPng(rgbRows(20, 10));
    QImage palette = picture.convertToFormat(QImage::Format_Indexed8);
    QByteArray split = pngSignature + header(20, 10, 8, 2);
    {
        const QByteArray data = deflated(rgbRows(20, 10));
        for (qsizetype at = 0; at < data.size(); at += 50)
            split += chunk("IDAT", data.mid(at, 50));
        split += chunk("IEND", {});
    }
    // 7000 x 6000 grey pictures, every row filtered with 0: more pixels than are checked in one piece.
    constexpr int largeWidth = 7000, largeRows = 6000;
    const auto largeGrey = [&](const QByteArray& rows, int depth = 8) {
        return pngSignature + header(largeWidth, largeRows, depth, 0) + chunk("IDAT", deflated(rows))
            + chunk("IEND", {});
    };
    QByteArray badLastFilter(largeRows * (largeWidth + 1), '\0');
    badLastFilter[(largeRows - 1) * (largeWidth + 1)] = 9;
    const QByteArray largeGrey16 = largeGrey(QByteArray(largeRows * (2 * largeWidth + 1), '\0'), 16);
    QByteArray badCrc = good;
    badCrc[badCrc.size() - 20] = char(badCrc[badCrc.size() - 20] ^ 0x40);

    const struct {
        const char* name;
        QByteArray bytes;
        bool decodes;
        bool quick; // the fast check vouches for it alone
    } cases[] = {
        {"RGBA from Qt", written(picture), true, true},
        {"RGB from Qt", written(picture.convertToFormat(QImage::Format_RGB888)), true, true},
        {"palette from Qt", written(palette), true, true},
        {"1-bit grey from Qt", written(picture.convertToFormat(QImage::Format_Mono)), true, true},
        {"16-bit from Qt", written(picture.convertToFormat(QImage::Format_RGBA64)), true, true},
        {"hand-made RGB", good, true, true},
        {"data split over many chunks", split, true, true},
        {"JPEG", written(picture, "JPEG"), true, false},
        {"interlaced (left to the decoder)", pngSignature + header(20, 10, 8, 2, 1)
                                                + chunk("IDAT", deflated(rgbRows(20, 10))) + chunk("IEND", {}),
         false, false},
        {"a filter byte above 4", rgbPng(rgbRows(20, 10, 9)), false, false},
        {"a row too few", rgbPng(rgbRows(20, 9)), false, false},
        {"a checksum that does not match", badCrc, false, false},
        {"cut off", good.left(good.size() - 30), false, false},
        {"palette picture without a palette",
         pngSignature + header(20, 10, 8, 3) + chunk("IDAT", deflated(QByteArray(10 * 21, '\0')))
             + chunk("IEND", {}),
         false, false},
        // Past 40 million pixels the rows are inflated a window at a time.
        {"large grey", largeGrey(QByteArray(largeRows * (largeWidth + 1), '\0')), true, true},
        {"large grey, a filter byte above 4 in the last row", largeGrey(badLastFilter), false, false},
        {"large grey, a row too few", largeGrey(QByteArray((largeRows - 1) * (largeWidth + 1), '\0')), false, false},
        {"large grey, a row too many (the decoder reads past it)",
         largeGrey(QByteArray((largeRows + 1) * (largeWidth + 1), '\0')), true, false},
        {"large 16-bit grey (left to the decoder)", largeGrey16, true, false},
        {"signature only", pngSignature, false, false},
        {"no picture at all", QByteArray("hello"), false, false},
    };
    for (const auto& c : cases) {
        const bool full = !StepImage::decode(c.bytes).isNull();
        EXPECT_EQ(full, c.decodes) << c.name;
        EXPECT_EQ(StepImage::decodes(c.bytes), full) << c.name;
        EXPECT_EQ(PngIntegrity::check(c.bytes) == PngIntegrity::Verdict::valid, c.quick) << c.name;
    }
}

// The file is what the codec writes, byte for byte, with the pictures spliced in.
TEST(StepPictureCheck, GuideFilesAreTheCodecsOwnEncoding)
{
    StepGuide guide = GuideFixtures::guideWithSteps(3);
    guide.title = QStringLiteral("Réglages \"ça\" </script> \\ 👍🏽");
    guide.logoPNG = GuideFixtures::pngOf(30, 20);
    guide.steps[1].instruction = QStringLiteral("Type \"%1\"").arg(QString::fromLatin1(guide.steps[0].imagePNG.toBase64().left(40)));
    guide.steps[2].imagePNG = GuideFixtures::pngOf(13, 7);
    guide.steps[2].actionEvidence = QStringLiteral("Action: click");
    guide.createdAt = Timestamp(1234.5);

    for (const StepGuide& g : {guide, StepGuide(), GuideFixtures::guideWithSteps(1)}) {
        const QByteArray bytes = GuideFile::encode(g);
        EXPECT_EQ(bytes, Json::encode(g, Json::Compact));
        EXPECT_EQ(Json::decode<StepGuide>(bytes), g);
    }
}

} // namespace
