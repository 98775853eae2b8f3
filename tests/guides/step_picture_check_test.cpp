#include "guide_fixtures.h"
#include "hostile_pictures.h"
#include "guides/guide_file.h"
#include "guides/guide_validation.h"
#include "guides/png_integrity.h"
#include "guides/step_image.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "support/png_parts.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

using PngParts::chunk;
using PngParts::deflated;
using PngParts::header;
using PngParts::zeros;
using Verdict = PngIntegrity::Verdict;
const QByteArray& pngSignature = PngParts::signature;

// Rows of an RGB picture `width` wide (RGBA for 4 channels), each led by its filter byte.
QByteArray rgbRows(int width, int height, char filter = 1, int channels = 3)
{
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        raw += filter;
        for (int x = 0; x < width * channels; ++x)
            raw += char((x * 7 + y * 13) & 0xFF);
    }
    return raw;
}

// Rows of an RGB picture that hardly compress, each led by filter 0.
QByteArray noisyRgbRows(int width, int height)
{
    QByteArray raw;
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        raw += char(0);
        for (int x = 0; x < width * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            raw += char(state >> 24);
        }
    }
    return raw;
}

// The seven passes of an interlaced RGB picture, each row led by filter 1.
QByteArray interlacedRgbRows(int width, int height)
{
    static constexpr int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray raw;
    for (const auto& p : passes) {
        const int across = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const int down = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        for (int y = 0; across > 0 && y < down; ++y) {
            raw += char(1);
            for (int x = 0; x < across * 3; ++x)
                raw += char((x * 5 + y * 11 + p[0]) & 0xFF);
        }
    }
    return raw;
}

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

// Image data with its zlib checksum changed.
QByteArray wrongChecksum(QByteArray stream)
{
    stream[stream.size() - 1] = char(stream.at(stream.size() - 1) ^ 0x5A);
    return stream;
}

// The image data in two chunks with a text chunk between.
QByteArray splitByText(const QByteArray& stream)
{
    const qsizetype half = stream.size() / 2;
    return chunk("IDAT", stream.left(half)) + chunk("tEXt", QByteArray("Note\0between", 12))
        + chunk("IDAT", stream.mid(half));
}

// The image data in two chunks, the second holding the stream's last `tail` bytes.
QByteArray splitBefore(const QByteArray& stream, qsizetype tail)
{
    return chunk("IDAT", stream.chopped(tail)) + chunk("IDAT", stream.right(tail));
}

// The image data without the stream's checksum, then a chunk holding only `kept` of its bytes.
QByteArray checksumCut(const QByteArray& stream, qsizetype kept)
{
    return chunk("IDAT", stream.chopped(4)) + chunk("IDAT", stream.right(4).left(kept));
}

// A JPEG with `segment` just after its start marker.
QByteArray withSegment(const QByteArray& jpeg, const char (&segment)[5])
{
    return jpeg.left(2) + QByteArray(segment, 4) + jpeg.mid(2);
}

// The picture's chunks up to its image data, then a text chunk claiming more bytes than follow.
QByteArray chunkPastTheEnd(const QByteArray& png)
{
    QByteArray claimed(4, '\0');
    qToBigEndian<quint32>(4000, claimed.data());
    return png.chopped(12) + claimed + "tEXtComment\0far";
}

// The open never takes a picture the full decoder refuses. It refuses some the decoder would
// take: data inflating far past the rows, and what past forty million pixels it cannot check
// without building the whole picture.
TEST(StepPictureCheck, AgreesWithTheFullDecoder)
{
    const QImage picture = GuideFixtures::picture(64, 40);
    const QByteArray goodStream = deflated(rgbRows(20, 10));
    const QByteArray good = rgbPng(rgbRows(20, 10));
    const QByteArray rgbHeader = header(20, 10, 8, 2);
    const auto rgb = [&](const QByteArray& middle, const QByteArray& data) {
        return PngParts::file(rgbHeader, middle, data);
    };
    QImage palette = picture.convertToFormat(QImage::Format_Indexed8);
    QByteArray split = pngSignature + header(20, 10, 8, 2);
    {
        const QByteArray data = deflated(rgbRows(20, 10));
        for (qsizetype at = 0; at < data.size(); at += 50)
            split += chunk("IDAT", data.mid(at, 50));
        split += chunk("IEND", {});
    }
    // A palette picture 20 x 10 of `depth` bits, its rows all index 0.
    const auto palettePng = [&](int depth, const QByteArray& middle) {
        return PngParts::file(header(20, 10, depth, 3), middle,
                              deflated(QByteArray(10 * ((20 * depth + 7) / 8 + 1), '\0')));
    };
    const auto plte = [](int bytes) { return chunk("PLTE", QByteArray(bytes, '\x40')); };
    const QByteArray interlacedRows = interlacedRgbRows(20, 10);
    const QByteArray interlacedHeader = header(20, 10, 8, 2, 1);

    // 7000 x 6000 grey pictures in black, every row filtered with 0 so the data is all zeros:
    // more pixels than are checked in one piece or decoded whole.
    constexpr int largeWidth = 7000, largeRows = 6000;
    const quint64 largeBytes = PngParts::greyRowBytes(largeWidth, largeRows);
    const QByteArray largeHeader = header(largeWidth, largeRows, 8, 0);
    const auto largeGrey = [&](const QByteArray& data, const QByteArray& middle = {}) {
        return PngParts::file(largeHeader, middle, data);
    };
    const QByteArray largeStream = zeros(largeBytes);
    const QByteArray large = largeGrey(largeStream);
    QByteArray badLastFilter(largeRows * (largeWidth + 1), '\0');
    badLastFilter[(largeRows - 1) * (largeWidth + 1)] = 9;
    const QByteArray largeGrey16 = PngParts::file(header(largeWidth, largeRows, 16, 0), {},
                                                  zeros(quint64(2 * largeWidth + 1) * largeRows));
    const quint64 largeInterlacedBytes = PngParts::interlacedBytes(largeWidth, largeRows, 1);
    const auto largeInterlaced = [&](quint64 bytes) {
        return PngParts::file(header(largeWidth, largeRows, 8, 0, 1), {}, zeros(bytes));
    };
    const auto largePalette = [&](const QByteArray& middle) {
        return PngParts::file(header(largeWidth, largeRows, 8, 3), middle, largeStream);
    };
    // Pictures that are no PNG, past forty million pixels and under it.
    QImage mono(7000, 6000, QImage::Format_Mono);
    mono.fill(1);
    QImage monoUnder(6000, 6500, QImage::Format_Mono);
    monoUnder.fill(1);
    QByteArray badCrc = good;
    badCrc[badCrc.size() - 20] = char(badCrc[badCrc.size() - 20] ^ 0x40);

    // 64 x 48 colour pictures, and colour ones past forty million pixels in black.
    const QByteArray rgb64Stream = deflated(rgbRows(64, 48));
    const auto rgb64 = [&](const QByteArray& middle, const QByteArray& data) {
        return PngParts::file(header(64, 48, 8, 2), middle, data);
    };
    const QByteArray good64 = rgb64({}, rgb64Stream);
    const auto rgba64 = [&](const QByteArray& middle) {
        return PngParts::file(header(64, 48, 8, 6), middle, deflated(rgbRows(64, 48, 1, 4)));
    };
    const auto grey64 = [&](const QByteArray& middle) {
        return PngParts::file(header(64, 48, 8, 0), middle, deflated(rgbRows(64, 48, 1, 1)));
    };
    const auto largeColour = [](int colorType, int channels, const QByteArray& middle) {
        return PngParts::file(header(9000, 5000, 8, colorType), middle, zeros(quint64(9000 * channels + 1) * 5000));
    };
    // The decoder reads image data 8 KiB at a time: this stream is longer.
    const QByteArray noisyStream = deflated(noisyRgbRows(64, 48));
    ASSERT_GT(noisyStream.size(), 8192 + 4);
    const auto rgb64Split = [&](const QByteArray& data) {
        return pngSignature + header(64, 48, 8, 2) + data + chunk("IEND", {});
    };
    const auto largeSplit = [&](const QByteArray& data) {
        return pngSignature + largeHeader + data + chunk("IEND", {});
    };
    // Grey pictures in black, of any size.
    const auto greyOf = [](quint32 width, quint32 height) {
        return PngParts::file(header(width, height, 8, 0), {}, zeros(PngParts::greyRowBytes(width, height)));
    };

    const struct {
        const char* name;
        QByteArray bytes;
        bool decodes; // the full decoder gives a picture
        bool opens;   // a guide's open takes it
        Verdict quick;
    } cases[] = {
        {"RGBA from Qt", written(picture), true, true, Verdict::valid},
        {"RGB from Qt", written(picture.convertToFormat(QImage::Format_RGB888)), true, true, Verdict::valid},
        {"palette from Qt", written(palette), true, true, Verdict::valid},
        {"1-bit grey from Qt", written(picture.convertToFormat(QImage::Format_Mono)), true, true, Verdict::valid},
        {"16-bit from Qt", written(picture.convertToFormat(QImage::Format_RGBA64)), true, true, Verdict::valid},
        {"hand-made RGB", good, true, true, Verdict::valid},
        {"data split over many chunks", split, true, true, Verdict::valid},
        {"JPEG", written(picture, "JPEG"), true, true, Verdict::unsure},
        {"progressive JPEG", HostilePictures::jpeg(picture, true), true, true, Verdict::unsure},
        {"interlaced header over rows stored line by line",
         PngParts::file(interlacedHeader, {}, deflated(rgbRows(20, 10))), false, false, Verdict::invalid},
        {"interlaced", PngParts::file(interlacedHeader, {}, deflated(interlacedRows)), true, true, Verdict::valid},
        {"interlaced, a byte short", PngParts::file(interlacedHeader, {}, deflated(interlacedRows.chopped(1))), false,
         false, Verdict::invalid},
        {"a filter byte above 4", rgbPng(rgbRows(20, 10, 9)), false, false, Verdict::invalid},
        {"a row too few", rgbPng(rgbRows(20, 9)), false, false, Verdict::invalid},
        {"a row too many (the decoder reads past it)", rgbPng(rgbRows(20, 11)), true, true, Verdict::valid},
        {"data inflating past the rows", rgb({}, deflated(rgbRows(20, 10) + QByteArray(20000, '\0'))), true, false,
         Verdict::invalid},
        {"a checksum that does not match", badCrc, false, false, Verdict::invalid},
        {"cut off", good.left(good.size() - 30), false, false, Verdict::invalid},
        {"ending before its end chunk", good.chopped(12), false, false, Verdict::invalid},
        {"a chunk running past the end", chunkPastTheEnd(good), false, false, Verdict::invalid},
        {"data ending before its stream", rgb({}, goodStream.chopped(4)), false, false, Verdict::invalid},
        {"a wrong stream checksum", rgb({}, wrongChecksum(goodStream)), false, false, Verdict::invalid},
        {"data split by another chunk", pngSignature + rgbHeader + splitByText(goodStream) + chunk("IEND", {}), false,
         false, Verdict::invalid},
        {"bytes after the stream", rgb({}, goodStream + QByteArray("\0\0", 2)), true, true, Verdict::valid},
        // What only the decoder judges; the data is checked all the same.
        {"data again after another chunk, once the stream ended",
         pngSignature + rgbHeader + chunk("IDAT", goodStream) + chunk("tEXt", QByteArray("Note\0after", 10))
             + chunk("IDAT", QByteArray("more")) + chunk("IEND", {}),
         true, true, Verdict::unsure},
        {"a palette after the data", pngSignature + rgbHeader + chunk("IDAT", goodStream) + plte(3) + chunk("IEND", {}),
         true, true, Verdict::unsure},
        {"an unknown critical chunk", rgb(chunk("KELV", "x"), goodStream), false, false, Verdict::unsure},
        {"an unknown critical chunk after data inflating past the rows",
         pngSignature + rgbHeader + chunk("IDAT", deflated(rgbRows(20, 10) + QByteArray(20000, '\0')))
             + chunk("KELV", "x") + chunk("IEND", {}),
         false, false, Verdict::invalid},
        {"palette picture without a palette", palettePng(8, {}), false, false, Verdict::invalid},
        {"palette of 4 bytes", palettePng(8, plte(4)), false, false, Verdict::invalid},
        {"palette of no bytes", palettePng(8, plte(0)), false, false, Verdict::invalid},
        {"palette of 257 entries", palettePng(8, plte(771)), false, false, Verdict::invalid},
        {"palette of 256 entries", palettePng(8, plte(768)), true, true, Verdict::valid},
        {"1-bit palette of 4 entries", palettePng(1, plte(12)), true, true, Verdict::valid},
        {"two palettes", palettePng(8, plte(3) + plte(3)), false, false, Verdict::invalid},
        {"RGB with two palettes", rgb(plte(3) + plte(3), goodStream), false, false, Verdict::invalid},
        {"RGB with a palette of 257 entries", rgb(plte(771), goodStream), true, true, Verdict::valid},
        {"RGB with a palette of 4 bytes", rgb(plte(4), goodStream), true, true, Verdict::valid},
        {"RGB with an empty palette", rgb64(plte(0), rgb64Stream), false, false, Verdict::invalid},
        {"RGBA with an empty palette", rgba64(plte(0)), false, false, Verdict::invalid},
        {"RGBA with a palette", rgba64(plte(3)), true, true, Verdict::valid},
        {"grey with an empty palette (the decoder ignores it)", grey64(plte(0)), true, true, Verdict::valid},
        {"RGB with an empty palette after the data",
         pngSignature + header(64, 48, 8, 2) + chunk("IDAT", rgb64Stream) + plte(0) + chunk("IEND", {}), true, true,
         Verdict::unsure},
        // Chunk types are four ASCII letters.
        {"a chunk type with a digit", rgb64(chunk("a1bc", "x"), rgb64Stream), false, false, Verdict::invalid},
        {"a chunk type with a space", rgb64(chunk("ab c", "x"), rgb64Stream), false, false, Verdict::invalid},
        {"a chunk type with a zero byte", rgb64(chunk("tEX\0", "x"), rgb64Stream), false, false, Verdict::invalid},
        {"a chunk type with a byte over 127", rgb64(chunk("t\xE9Xt", "x"), rgb64Stream), false, false,
         Verdict::invalid},
        {"a chunk type with a digit, after the data",
         pngSignature + header(64, 48, 8, 2) + chunk("IDAT", rgb64Stream) + chunk("a1bc", "x") + chunk("IEND", {}),
         false, false, Verdict::invalid},
        // The decoder takes no side over a million pixels.
        {"a width of a million", greyOf(1'000'000, 1), true, true, Verdict::valid},
        {"a width over a million", greyOf(1'000'001, 1), false, false, Verdict::invalid},
        {"a height over a million", greyOf(1, 1'000'001), false, false, Verdict::invalid},
        {"16-bit, both sides near 2^31",
         PngParts::file(header(0x7FFFFFFF, 0x7FFFFFFF, 16, 0), {}, deflated(QByteArray(100, '\0'))), false, false,
         Verdict::invalid},
        // The decoder checks the stream's checksum as it reads the last row only when the checksum
        // lies in the same 8 KiB it reads; later, a wrong one is only warned about.
        {"a wrong stream checksum in a chunk of its own", rgb64Split(splitBefore(wrongChecksum(rgb64Stream), 4)), true,
         true, Verdict::valid},
        {"a stream checksum cut, in a chunk of its own", rgb64Split(checksumCut(rgb64Stream, 2)), true, true,
         Verdict::valid},
        {"a stream checksum cut, in no chunk", rgb64Split(checksumCut(rgb64Stream, 0)), false, false, Verdict::invalid},
        {"a wrong stream checksum in the next 8 KiB of its chunk",
         rgb64Split(splitBefore(wrongChecksum(noisyStream), 8192 + 4)), true, true, Verdict::valid},
        {"a wrong stream checksum in the same 8 KiB", rgb64Split(splitBefore(wrongChecksum(noisyStream), 8192 - 4)),
         false, false, Verdict::invalid},
        {"a wrong stream checksum after a few bytes past the rows",
         rgb64({}, wrongChecksum(deflated(rgbRows(64, 48) + QByteArray(100, '\1')))), true, true, Verdict::valid},
        // The reader supplies an end chunk's missing checksum, whatever bytes of it are there.
        {"ending before its end chunk's checksum", good64.chopped(4), true, true, Verdict::valid},
        {"ending three bytes into its end chunk's checksum", good64.chopped(1), true, true, Verdict::valid},
        {"ending two wrong bytes into its end chunk's checksum", good64.chopped(4) + QByteArray(2, '\0'), true, true,
         Verdict::valid},
        {"ending within its end chunk's type", good64.chopped(5), false, false, Verdict::invalid},
        {"a wrong checksum on its end chunk", good64.chopped(1) + QByteArray(1, '\0'), false, false, Verdict::invalid},
        // Past forty million pixels the rows are inflated a window at a time.
        {"large grey", large, true, true, Verdict::valid},
        {"large grey, a filter byte above 4 in the last row", largeGrey(deflated(badLastFilter)), false, false,
         Verdict::invalid},
        {"large grey, a row too few", largeGrey(zeros(largeBytes - largeWidth - 1)), false, false, Verdict::invalid},
        {"large grey, a row too many (the decoder reads past it)", largeGrey(zeros(largeBytes + largeWidth + 1)),
         true, false, Verdict::invalid},
        {"large grey, a few bytes past the rows", largeGrey(zeros(largeBytes + 100)), true, true, Verdict::valid},
        {"large 16-bit grey", largeGrey16, true, true, Verdict::valid},
        {"large grey, ending before its end chunk", large.chopped(12), false, false, Verdict::invalid},
        {"large grey, a chunk running past the end", chunkPastTheEnd(large), false, false, Verdict::invalid},
        {"large grey, data ending before its stream", largeGrey(largeStream.chopped(4)), false, false,
         Verdict::invalid},
        {"large grey, a wrong stream checksum", largeGrey(wrongChecksum(largeStream)), false, false,
         Verdict::invalid},
        {"large grey, data split by another chunk",
         pngSignature + largeHeader + splitByText(largeStream) + chunk("IEND", {}), false, false, Verdict::invalid},
        {"large grey, bytes after the stream", largeGrey(largeStream + QByteArray(1, '\0')), true, true,
         Verdict::valid},
        {"large interlaced", largeInterlaced(largeInterlacedBytes), true, true, Verdict::valid},
        {"large interlaced, a row short", largeInterlaced(largeInterlacedBytes - 1000), false, false,
         Verdict::invalid},
        {"large interlaced, data past the rows", largeInterlaced(largeInterlacedBytes + largeWidth + 1), true, false,
         Verdict::invalid},
        {"large grey, a chunk type with a digit", largeGrey(largeStream, chunk("a1bc", "x")), false, false,
         Verdict::invalid},
        {"large grey, a chunk type with a byte over 127", largeGrey(largeStream, chunk("t\xE9Xt", "x")), false, false,
         Verdict::invalid},
        {"large grey, a wrong stream checksum in a chunk of its own",
         largeSplit(splitBefore(wrongChecksum(largeStream), 4)), true, true, Verdict::valid},
        {"large grey, a stream checksum cut, in a chunk of its own", largeSplit(checksumCut(largeStream, 2)), true,
         true, Verdict::valid},
        {"large grey, a wrong stream checksum after a few bytes past the rows",
         largeGrey(wrongChecksum(zeros(largeBytes + 100))), true, true, Verdict::valid},
        {"large grey, ending two bytes into its end chunk's checksum", large.chopped(2), true, true, Verdict::valid},
        {"large, a width over a million", greyOf(1'000'001, 48), false, false, Verdict::invalid},
        {"large, a height over a million", greyOf(48, 1'000'001), false, false, Verdict::invalid},
        {"large RGB with an empty palette", largeColour(2, 3, plte(0)), false, false, Verdict::invalid},
        {"large RGBA with an empty palette", largeColour(6, 4, plte(0)), false, false, Verdict::invalid},
        {"large palette", largePalette(plte(3)), true, true, Verdict::valid},
        {"large palette of 257 entries", largePalette(plte(771)), false, false, Verdict::invalid},
        {"large palette, two palettes", largePalette(plte(3) + plte(3)), false, false, Verdict::invalid},
        {"large JPEG", HostilePictures::jpegClaiming({6500, 6500}, false, {}), true, true, Verdict::unsure},
        {"large progressive JPEG, colour at a quarter", HostilePictures::jpegClaiming({6500, 6500}, true, "\x22\x11\x11"), true,
         true, Verdict::unsure},
        // Its coefficients alone take more than those of forty million pixels in colour.
        {"large progressive JPEG, colour in full", HostilePictures::jpegClaiming({6500, 6500}, true, "\x11\x11\x11"), true, false,
         Verdict::unsure},
        // The decoder skips nothing past an application segment's or a comment's length of 0 or 1.
        {"progressive JPEG, an APP1 segment of length 0",
         withSegment(HostilePictures::jpeg(picture, true), "\xFF\xE1\0\0"), true, true, Verdict::unsure},
        {"large JPEG, an APP1 segment of length 0",
         withSegment(HostilePictures::jpegClaiming({6500, 6500}, false, {}), "\xFF\xE1\0\0"), true, true,
         Verdict::unsure},
        {"large JPEG, an APP14 segment of length 1",
         withSegment(HostilePictures::jpegClaiming({6500, 6500}, false, {}), "\xFF\xEE\0\1"), true, true,
         Verdict::unsure},
        {"large JPEG, a comment of length 1",
         withSegment(HostilePictures::jpegClaiming({6500, 6500}, false, {}), "\xFF\xFE\0\1"), true, true,
         Verdict::unsure},
        {"large progressive JPEG, colour in full, an APP1 segment of length 0",
         withSegment(HostilePictures::jpegClaiming({6500, 6500}, true, "\x11\x11\x11"), "\xFF\xE1\0\0"), true, false,
         Verdict::unsure},
        {"large BMP", written(mono, "BMP"), true, false, Verdict::unsure},
        {"BMP just under forty million pixels", written(monoUnder, "BMP"), true, true, Verdict::unsure},
        {"signature only", pngSignature, false, false, Verdict::invalid},
        {"no picture at all", QByteArray("hello"), false, false, Verdict::unsure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const bool full = !StepImage::decode(c.bytes).isNull();
        EXPECT_EQ(full, c.decodes);
        EXPECT_EQ(StepImage::checkForOpening(c.bytes), c.opens ? StepImage::OpenCheck::opens
                                                                : StepImage::OpenCheck::refused);
        EXPECT_EQ(PngIntegrity::check(c.bytes), c.quick);
    }
}

// Wherever its image data is split in two chunks, the check takes a stream whose checksum is
// wrong, cut or followed by bytes past the rows exactly when the decoder does: that depends
// on whether the checksum lies in the piece the decoder reads the rows' end from.
TEST(StepPictureCheck, AgreesWithTheDecoderWhereverTheDataIsSplit)
{
    const struct {
        const char* name;
        QByteArray stream;
    } streams[] = {
        {"compressed", deflated(rgbRows(64, 48))},
        {"stored", deflated(noisyRgbRows(64, 48))},
        {"a wrong checksum", wrongChecksum(deflated(rgbRows(64, 48)))},
        {"a wrong checksum, stored", wrongChecksum(deflated(noisyRgbRows(64, 48)))},
        {"a cut checksum", deflated(rgbRows(64, 48)).chopped(2)},
        {"a cut checksum, stored", deflated(noisyRgbRows(64, 48)).chopped(2)},
        {"bytes past the rows and a wrong checksum", wrongChecksum(deflated(rgbRows(64, 48) + QByteArray(300, '\7')))},
    };
    int taken = 0, refused = 0;
    for (const auto& s : streams) {
        SCOPED_TRACE(s.name);
        for (qsizetype at = 1; at < s.stream.size(); ++at) {
            // Every split near the stream's end, and near 8 KiB before it.
            const qsizetype tail = s.stream.size() - at;
            if (tail > 40 && (tail < 8192 - 40 || tail > 8192 + 40))
                continue;
            SCOPED_TRACE(tail);
            const QByteArray png = pngSignature + header(64, 48, 8, 2) + splitBefore(s.stream, tail) + chunk("IEND", {});
            const bool decodes = !StepImage::decode(png).isNull();
            (decodes ? taken : refused)++;
            EXPECT_EQ(PngIntegrity::check(png), decodes ? Verdict::valid : Verdict::invalid);
        }
    }
    // Both answers are met.
    EXPECT_GT(taken, 100);
    EXPECT_GT(refused, 100);
}

// Asked to stop, the open's check ends at once: before the next picture, at the next window
// of a large one's data, or at the next read of one it decodes. The open then answers that
// it was stopped, not that the guide is invalid.
TEST(StepPictureCheck, AStopEndsTheOpensCheckAtOnce)
{
    // Its data inflates to far more than is checked in one piece.
    const QByteArray large = PngParts::file(header(13000, 13000, 8, 0), {}, zeros(PngParts::greyRowBytes(13000, 13000)));
    // Under forty million pixels, and decoded whole to be checked.
    QImage mono(6000, 6500, QImage::Format_Mono);
    mono.fill(1);
    const QByteArray bmp = written(mono, "BMP");
    const QByteArray small = GuideFixtures::pngOf(80, 60);
    const struct {
        const char* name;
        QList<QByteArray> pictures;
        int stopAt; // the stop's answer turns true at this call; 0 never
    } cases[] = {
        {"a large picture, stopped within it", {large}, 3},
        {"small pictures, stopped between them", {small, small, small, small}, 3},
        // Its reader reads it a row at a time, thousands of reads.
        {"a picture decoded whole, stopped while read", {bmp}, 1000},
        {"never stopped", {large, small, bmp}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepGuide guide;
        for (const QByteArray& picture : c.pictures)
            guide.steps.append(GuideStep(QStringLiteral("Look."), picture, {0.5, 0.5}));
        int calls = 0;
        const auto stop = [&] { return ++calls >= c.stopAt && c.stopAt > 0; };
        QString thrown;
        try {
            GuideValidation::check(guide, GuideValidation::Purpose::opening, stop);
        } catch (const KelvError& error) {
            thrown = error.message();
        }
        if (c.stopAt == 0) {
            EXPECT_EQ(thrown, QString());
            // Asked within pictures as well as between them.
            EXPECT_GT(calls, int(c.pictures.size()) + 2);
        } else {
            EXPECT_EQ(thrown, GuideValidation::stoppedMessage());
            // A few more at most, as a reader learns that its reads fail.
            EXPECT_LE(calls, c.stopAt + 10) << "the check went on after the stop";
        }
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
