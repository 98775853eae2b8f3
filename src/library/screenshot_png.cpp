#include "library/screenshot_png.h"

#include "rendering/png_bands.h"
#include "model/kelv_error.h"
#include "platform/picture_file.h"
#include "rendering/markup_renderer.h"

#include <QBuffer>
#include <QImageWriter>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

KelvError notEncoded()
{
    return KelvError(QStringLiteral("The screenshot could not be encoded."));
}

// The pixels as the file should hold them: without an alpha channel when nothing is
// see-through, which makes a smaller file in less time.
QImage forFile(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    if (!isOpaque(image))
        return image;
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied) {
        // Opaque ARGB32 pixels are already RGB32 pixels.
        QImage opaque(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
        return opaque;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QByteArray writtenByQt(const QImage& image, int level)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        throw notEncoded();
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer takes a ratio of 0 to 100 and gives zlib ratio * 9 / 91.
    writer.setCompression((level * 91 + 8) / 9);
    if (!writer.write(image))
        throw notEncoded();
    return bytes;
}

// Past this much unpacked pixel data (a 4K screen takes 25 MB) the one-go inflate would hold
// too much at once; such files are inflated a slice at a time instead.
constexpr qsizetype largestUnpackedBytes = 64 * 1024 * 1024;

quint32 bigEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

// Whether `deflated` (a zlib stream) inflates, under its check sum, to exactly `height` rows
// of `rowBytes`, each starting with a filter readers know. Inflates a slice at a time: a tall
// scrolling screenshot would otherwise be held whole a second time.
bool inflatesToRows(const QByteArray& deflated, qint64 rowBytes, qint64 height)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> ending(&stream, &inflateEnd);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.constData()));
    stream.avail_in = uInt(deflated.size());
    QByteArray slice(qsizetype(1) << 20, Qt::Uninitialized);
    const qint64 total = rowBytes * height;
    qint64 produced = 0;
    // Where the next row's filter byte falls, counted from the start of the rows.
    qint64 nextFilter = 0;
    for (;;) {
        // Never more than the rows promised: a longer stream leaves the end unreached.
        const qint64 room = std::min<qint64>(slice.size(), total - produced);
        stream.next_out = reinterpret_cast<Bytef*>(slice.data());
        stream.avail_out = uInt(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && room == 0))
            return false;
        const qint64 got = room - qint64(stream.avail_out);
        for (; nextFilter < produced + got; nextFilter += rowBytes)
            if (uchar(slice[nextFilter - produced]) > 4)
                return false;
        produced += got;
        if (status == Z_STREAM_END)
            return produced == total;
        if (produced == total && got == 0)
            return false;
    }
}

// What a reader would make of `bytes` when they are a PNG as Kelvoran writes them (8-bit RGB
// or RGBA, not interlaced): every chunk's CRC right and the pixel data inflating, under its
// check sum, to exactly the rows the header promises, each with a filter readers know.
// Undoing those filters cannot fail, so the image reads back whole. Any other kind of file
// gives nothing; one of this kind that fails a check throws.
std::optional<QSize> readsBackWhole(const QByteArray& bytes)
{
    static constexpr char signature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', char(0x1a), '\n'};
    if (bytes.size() < 8 + 25 || std::memcmp(bytes.constData(), signature, 8) != 0
        || std::memcmp(bytes.constData() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const char* ihdr = bytes.constData() + 16;
    const qint64 width = bigEndian(ihdr);
    const qint64 height = bigEndian(ihdr + 4);
    const int colour = uchar(ihdr[9]);
    if (bigEndian(bytes.constData() + 8) != 13 || ihdr[8] != 8 || (colour != 2 && colour != 6) || ihdr[10] != 0
        || ihdr[11] != 0 || ihdr[12] != 0 || width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff)
        return std::nullopt;
    const qint64 rowBytes = 1 + width * (colour == 2 ? 3 : 4);

    QByteArray pixels;
    for (qsizetype at = 8;;) {
        if (bytes.size() - at < 12)
            throw notEncoded();
        const qint64 length = bigEndian(bytes.constData() + at);
        if (length > bytes.size() - at - 12)
            throw notEncoded();
        const char* type = bytes.constData() + at + 4;
        if (libdeflate_crc32(0, type, std::size_t(length) + 4) != bigEndian(type + 4 + length))
            throw notEncoded();
        if (std::memcmp(type, "IDAT", 4) == 0)
            pixels.append(type + 4, length);
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        at += 12 + length;
    }

    if (rowBytes * height > largestUnpackedBytes) {
        if (!inflatesToRows(pixels, rowBytes, height))
            throw notEncoded();
        return QSize(int(width), int(height));
    }
    QByteArray rows(rowBytes * height, Qt::Uninitialized);
    const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    // Without a place for the actual size, anything but exactly the rows promised fails.
    if (!inflater
        || libdeflate_zlib_decompress(inflater.get(), pixels.constData(), std::size_t(pixels.size()), rows.data(),
                                      std::size_t(rows.size()), nullptr)
               != LIBDEFLATE_SUCCESS)
        throw notEncoded();
    for (qint64 y = 0; y < height; ++y)
        if (uchar(rows[y * rowBytes]) > 4)
            throw notEncoded();
    return QSize(int(width), int(height));
}

} // namespace

bool isOpaque(const QImage& image)
{
    return MarkupRenderer::isOpaque(image);
}

ScreenshotPng ScreenshotPng::encode(const QImage& image, int level, const std::function<bool()>& stopped)
{
    if (image.isNull())
        throw notEncoded();
    const QImage pixels = forFile(image);
    // A screen grab is opaque RGB32: compressed in bands on every core, it is on disk in a
    // fraction of the time one thread takes.
    QByteArray bytes = pixels.format() == QImage::Format_RGB32 ? PngBands::encode(pixels, level, stopped)
                                                                 : writtenByQt(pixels, level);
    // A stopped encode's bytes are not worth reading back.
    if (stopped && stopped())
        throw notEncoded();
    ScreenshotPng png = checked(std::move(bytes));
    if (png.size != image.size())
        throw notEncoded();
    return png;
}

ScreenshotPng ScreenshotPng::checked(QByteArray bytes)
{
    // What Kelvoran writes must read back whole. Its own PNGs are inflated without building
    // the picture, in a fraction of the time Qt's reader takes (a screen's by another library
    // than the one that wrote them); anything else goes through Qt's reader.
    if (const std::optional<QSize> size = readsBackWhole(bytes))
        return ScreenshotPng{std::move(bytes), *size};
    // A tall scrolling screenshot passes Qt's usual limit.
    PictureFile::allowLargestCaptures();
    const QImage decoded = QImage::fromData(bytes);
    if (decoded.isNull())
        throw notEncoded();
    return ScreenshotPng{std::move(bytes), decoded.size()};
}
