#include "guides/png_integrity.h"

#include "platform/picture_file.h"

#include <QSize>
#include <QtEndian>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace PngIntegrity {

namespace {

constexpr std::array<unsigned char, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Larger pictures are inflated a window at a time: a buffer as large as the picture would
// cost as much memory as decoding it.
constexpr qint64 largestPixelCount = 40'000'000;


struct Header {
    quint32 width = 0;
    quint32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
};

int channels(int colorType)
{
    switch (colorType) {
    case 0: return 1; // grey
    case 2: return 3; // RGB
    case 3: return 1; // palette
    case 4: return 2; // grey and alpha
    case 6: return 4; // RGBA
    default: return 0;
    }
}

bool isAllowedDepth(int colorType, int depth)
{
    switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

bool isType(const char* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

bool isCritical(const char* type)
{
    return (type[0] & 0x20) == 0;
}

// Inflates the whole image data and checks that it holds exactly one filter byte (0 to 4)
// at the start of every row and nothing more. Unfiltering itself cannot fail.
bool hasRows(const unsigned char* compressed, size_t size, qint64 rowBytes, qint64 rows)
{
    // Kept per thread: a fresh buffer's pages would cost more to touch than inflating them.
    thread_local std::vector<unsigned char> pixels;
    thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater)
        return false;
    const size_t total = size_t(rowBytes * rows);
    if (pixels.size() < total)
        pixels.resize(total);
    size_t read = 0, written = 0;
    if (libdeflate_zlib_decompress_ex(inflater.get(), compressed, size, pixels.data(), total, &read, &written)
            != LIBDEFLATE_SUCCESS
        || read != size || written != total)
        return false;
    for (size_t at = 0; at < total; at += size_t(rowBytes))
        if (pixels[at] > 4)
            return false;
    return true;
}

// As hasRows, holding one window of the inflated rows at a time.
bool hasRowsInWindows(const unsigned char* compressed, size_t size, qint64 rowBytes, qint64 rows)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::vector<unsigned char> window(size_t(1) << 20);
    const quint64 total = quint64(rowBytes) * quint64(rows);
    quint64 written = 0, nextRow = 0;
    size_t unread = size;
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.avail_in == 0 && unread > 0) {
            const size_t piece = std::min<size_t>(unread, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(compressed + (size - unread));
            stream.avail_in = uInt(piece);
            unread -= piece;
        }
        stream.next_out = window.data();
        stream.avail_out = uInt(window.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const quint64 produced = window.size() - stream.avail_out;
        if (written + produced > total)
            result = Z_DATA_ERROR;
        for (; result != Z_DATA_ERROR && nextRow < written + produced; nextRow += quint64(rowBytes))
            if (window[size_t(nextRow - written)] > 4)
                result = Z_DATA_ERROR;
        written += produced;
        if (result == Z_OK && produced == 0 && stream.avail_in == 0 && unread == 0)
            result = Z_BUF_ERROR; // the data ends before its stream does
    }
    const bool whole = result == Z_STREAM_END && written == total && stream.avail_in == 0 && unread == 0;
    inflateEnd(&stream);
    return whole;
}

} // namespace

bool isPng(const QByteArray& bytes)
{
    return bytes.size() >= qsizetype(signature.size())
        && std::memcmp(bytes.constData(), signature.data(), signature.size()) == 0;
}

Verdict check(const QByteArray& bytes)
{
    if (!isPng(bytes))
        return Verdict::unsure;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = qsizetype(signature.size());
    Header header;
    bool seenHeader = false, seenPalette = false, seenData = false, dataEnded = false;
    qint64 rowBytes_ = 0;
    // The image data, joined when it is split over several chunks.
    const char* imageData = nullptr;
    qsizetype imageSize = 0;
    thread_local QByteArray joined;
    joined.truncate(0);

    while (at + 12 <= size) {
        const quint32 length = qFromBigEndian<quint32>(data + at);
        const char* type = data + at + 4;
        if (length > 0x7FFFFFFFu || qsizetype(length) > size - at - 12)
            return Verdict::unsure;
        const char* body = type + 4;
        if (isCritical(type)) {
            const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type), uInt(length + 4));
            if (crc != qFromBigEndian<quint32>(body + length))
                return Verdict::unsure;
        }
        if (!seenHeader) {
            if (!isType(type, "IHDR") || length != 13)
                return Verdict::unsure;
            header.width = qFromBigEndian<quint32>(body);
            header.height = qFromBigEndian<quint32>(body + 4);
            header.bitDepth = quint8(body[8]);
            header.colorType = quint8(body[9]);
            header.interlace = quint8(body[12]);
            if (header.width == 0 || header.height == 0 || header.width > 0x7FFFFFFFu || header.height > 0x7FFFFFFFu
                || !isAllowedDepth(header.colorType, header.bitDepth) || body[10] != 0 || body[11] != 0
                || header.interlace != 0 || !PictureFile::fits(QSize(int(header.width), int(header.height)))
                // Qt holds 16 bits a channel at 8 bytes a pixel: whether that fits is the decoder's to say.
                || (header.bitDepth == 16 && qint64(header.width) * header.height > largestPixelCount))
                return Verdict::unsure;
            const qint64 rowBytes = (qint64(header.width) * channels(header.colorType) * header.bitDepth + 7) / 8 + 1;
            rowBytes_ = rowBytes;
            seenHeader = true;
        } else if (isType(type, "PLTE")) {
            if (seenData)
                return Verdict::unsure;
            seenPalette = true;
        } else if (isType(type, "IDAT")) {
            if (dataEnded || (header.colorType == 3 && !seenPalette))
                return Verdict::unsure;
            if (!seenData) {
                imageData = body;
                imageSize = length;
            } else {
                if (joined.isEmpty())
                    joined.append(imageData, imageSize);
                joined.append(body, length);
                imageData = joined.constData();
                imageSize = joined.size();
            }
            seenData = true;
        } else if (isType(type, "IEND")) {
            const auto* compressed = reinterpret_cast<const unsigned char*>(imageData);
            const qint64 rows = qint64(header.height);
            const bool whole = seenData
                && (qint64(header.width) * rows > largestPixelCount
                        ? hasRowsInWindows(compressed, size_t(imageSize), rowBytes_, rows)
                        : hasRows(compressed, size_t(imageSize), rowBytes_, rows));
            return whole ? Verdict::valid : Verdict::unsure;
        } else {
            if (isCritical(type))
                return Verdict::unsure; // a critical chunk no decoder here knows
            dataEnded = dataEnded || seenData;
        }
        at += qsizetype(length) + 12;
    }
    return Verdict::unsure;
}

} // namespace PngIntegrity
