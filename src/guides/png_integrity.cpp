#include "guides/png_integrity.h"

#include "platform/picture_file.h"

#include <QSize>
#include <QtEndian>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace PngIntegrity {

namespace {

constexpr std::array<unsigned char, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Larger pictures are inflated a window at a time: a buffer as large as the picture would
// cost as much memory as decoding it.
constexpr qint64 largestPixelCount = 40'000'000;
// The most palette entries a picture may hold, three bytes each.
constexpr quint32 largestPalette = 256 * 3;
// The decoder takes no more pixels than this on either side.
constexpr quint32 largestSide = 1'000'000;
// The decoder reads image data this many bytes at a time, from each chunk's start.
constexpr qsizetype decoderReadSize = 8192;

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

// The decoder stops at a chunk type that is not four ASCII letters.
bool isChunkType(const char* type)
{
    return std::all_of(type, type + 4, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool stopAsked(const std::function<bool()>& stop)
{
    return stop && stop();
}

// Where each row's filter byte lies in the inflated data: one pass of rows, or the seven
// passes of an interlaced picture, each row led by its filter byte.
class RowStarts {
public:
    explicit RowStarts(const Header& header)
    {
        const quint64 bitsPerPixel = quint64(channels(header.colorType)) * quint64(header.bitDepth);
        const auto add = [&](quint64 width, quint64 rows) {
            // An empty pass has no rows at all, not even filter bytes.
            if (width > 0 && rows > 0)
                passes_.push_back({(width * bitsPerPixel + 7) / 8 + 1, rows});
        };
        if (header.interlace == 0) {
            add(header.width, header.height);
        } else {
            // Each pass's first column and row, and the steps between its pixels.
            static constexpr int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
            for (const auto& pass : adam7)
                add(spaced(header.width, pass[0], pass[2]), spaced(header.height, pass[1], pass[3]));
        }
        for (const Pass& pass : passes_)
            total_ += pass.rowBytes * pass.rows;
    }

    // The bytes all rows take once inflated.
    quint64 total() const { return total_; }

    // Whether the filter bytes among `size` inflated bytes starting at offset `from` are
    // each 0 to 4. Asked for the data in order; bytes past the rows are not looked at.
    bool filtersValid(const unsigned char* bytes, quint64 from, quint64 size)
    {
        const quint64 end = std::min(from + size, total_);
        while (next_ < end) {
            if (bytes[next_ - from] > 4)
                return false;
            next_ += passes_[pass_].rowBytes;
            if (++row_ == passes_[pass_].rows) {
                ++pass_;
                row_ = 0;
            }
        }
        return true;
    }

private:
    struct Pass {
        quint64 rowBytes;
        quint64 rows;
    };

    static quint64 spaced(quint64 length, quint64 first, quint64 step)
    {
        return length > first ? (length - first + step - 1) / step : 0;
    }

    std::vector<Pass> passes_;
    quint64 total_ = 0;
    size_t pass_ = 0;
    quint64 row_ = 0;
    quint64 next_ = 0;
};

// Inflates the image data in one piece. Unsure whenever the stream is not plainly whole,
// for the windows to tell why.
Verdict inflatedAtOnce(const unsigned char* compressed, size_t size, RowStarts rows)
{
    // Kept per thread: a fresh buffer's pages would cost more to touch than inflating them.
    thread_local std::vector<unsigned char> pixels;
    thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater)
        return Verdict::unsure;
    const size_t total = size_t(rows.total());
    const size_t room = total + size_t(surplusBound);
    if (pixels.size() < room)
        pixels.resize(room);
    size_t read = 0, written = 0;
    if (libdeflate_zlib_decompress_ex(inflater.get(), compressed, size, pixels.data(), room, &read, &written)
        != LIBDEFLATE_SUCCESS)
        return Verdict::unsure;
    // Bytes after the stream's end are taken, as the decoder takes them.
    if (written < total)
        return Verdict::invalid;
    return rows.filtersValid(pixels.data(), 0, written) ? Verdict::valid : Verdict::invalid;
}

// The image data as the decoder reads it: a run of chunks, each one's data a piece at a time.
class DataReads {
public:
    DataReads(const unsigned char* data, const std::vector<qsizetype>& chunks) : data_(data), chunks_(chunks) {}

    // Points `stream` at the next piece; false once the run is over, where the decoder meets
    // a chunk that is not image data.
    bool next(z_stream& stream)
    {
        while (left_ == 0 && chunk_ < chunks_.size())
            left_ = chunks_[chunk_++];
        if (left_ == 0)
            return false;
        const qsizetype piece = std::min(left_, decoderReadSize);
        stream.next_in = const_cast<Bytef*>(data_ + at_);
        stream.avail_in = uInt(piece);
        at_ += piece;
        left_ -= piece;
        return true;
    }

private:
    const unsigned char* data_;
    const std::vector<qsizetype>& chunks_;
    size_t chunk_ = 0;
    qsizetype at_ = 0;
    qsizetype left_ = 0;
};

// Inflates the image data holding one window of it at a time, asking `stop` between windows,
// fed in the decoder's pieces so that it stops where the decoder stops. Damage among the rows
// is refused, and so is a wrong checksum read with their last byte, in the same piece. Past
// them the decoder only warns of damage, and reads no further than one piece that adds no
// data.
Verdict inflatedInWindows(const unsigned char* compressed, const std::vector<qsizetype>& chunks, RowStarts rows,
                          const std::function<bool()>& stop)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return Verdict::unsure;
    std::vector<unsigned char> window(size_t(1) << 20);
    DataReads reads(compressed, chunks);
    const quint64 total = rows.total();
    quint64 written = 0; // the rows' bytes, then those past them
    Verdict verdict = Verdict::unsure;
    for (;;) {
        if (stopAsked(stop)) {
            verdict = Verdict::stopped;
            break;
        }
        // The decoder reads the next piece when the last is used up, and stops at the end of
        // the run, past the rows too.
        if (stream.avail_in == 0 && !reads.next(stream)) {
            verdict = Verdict::invalid;
            break;
        }
        const bool amongRows = written < total;
        // No more than the rows take is asked for while they are read, as the decoder asks.
        const size_t wanted = amongRows ? size_t(std::min<quint64>(window.size(), total - written)) : window.size();
        stream.next_out = window.data();
        stream.avail_out = uInt(wanted);
        const uInt unread = stream.avail_in;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const quint64 produced = wanted - stream.avail_out;
        if (!rows.filtersValid(window.data(), written, produced)) {
            verdict = Verdict::invalid;
            break;
        }
        written += produced;
        if (written > total + quint64(surplusBound)) {
            verdict = Verdict::invalid; // a decompression bomb, or rows of another picture
            break;
        }
        if (result == Z_STREAM_END) {
            verdict = written < total ? Verdict::invalid : Verdict::valid;
            break;
        }
        if (amongRows && result == Z_DATA_ERROR) {
            verdict = Verdict::invalid; // damage among the rows, or a wrong checksum read with their end
            break;
        }
        // Past the rows the decoder only warns of damage, and stops after a read that adds nothing.
        if (!amongRows && (result == Z_DATA_ERROR || result == Z_BUF_ERROR || written == total)) {
            verdict = Verdict::valid;
            break;
        }
        if ((result != Z_OK && result != Z_BUF_ERROR) || (produced == 0 && stream.avail_in == unread))
            break;
    }
    inflateEnd(&stream);
    return verdict;
}

// `chunks` gives the length of each chunk the `size` bytes came in.
Verdict inflated(const unsigned char* compressed, size_t size, const std::vector<qsizetype>& chunks,
                 const Header& header, const std::function<bool()>& stop)
{
    if (stopAsked(stop))
        return Verdict::stopped;
    const RowStarts rows(header);
    if (qint64(header.width) * header.height <= largestPixelCount) {
        if (const Verdict verdict = inflatedAtOnce(compressed, size, rows); verdict != Verdict::unsure)
            return verdict;
    }
    return inflatedInWindows(compressed, chunks, rows, stop);
}

} // namespace

bool isPng(const QByteArray& bytes)
{
    return bytes.size() >= qsizetype(signature.size())
        && std::memcmp(bytes.constData(), signature.data(), signature.size()) == 0;
}

Verdict check(const QByteArray& bytes, const std::function<bool()>& stop)
{
    if (!isPng(bytes))
        return Verdict::unsure;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = qsizetype(signature.size());
    Header header;
    bool seenHeader = false, seenPalette = false, seenData = false, dataEnded = false;
    // Something only the decoder can judge; the data is inflated all the same, so a bomb is
    // refused rather than decoded.
    bool decoderDecides = false;
    // The first run of image data, joined when it is split over several chunks, and the
    // length of each of its chunks.
    const char* imageData = nullptr;
    qsizetype imageSize = 0;
    std::vector<qsizetype> dataChunks;
    thread_local QByteArray joined;
    joined.truncate(0);

    for (;;) {
        // The decoder reads up to the end chunk: a file that ends before it, or a chunk that
        // runs past the file's end, is refused.
        if (size - at < 8)
            return Verdict::invalid;
        const quint32 length = qFromBigEndian<quint32>(data + at);
        const char* type = data + at + 4;
        // Qt's reader makes up the end chunk's checksum when the file ends within it.
        const bool endCut = size - at < 12 && length == 0 && isType(type, "IEND");
        if (!endCut && (length > 0x7FFFFFFFu || qsizetype(length) > size - at - 12))
            return Verdict::invalid;
        if (!isChunkType(type))
            return Verdict::invalid;
        const char* body = type + 4;
        if (isCritical(type) && !endCut) {
            const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type), uInt(length + 4));
            if (crc != qFromBigEndian<quint32>(body + length))
                return Verdict::invalid;
        }
        // Image data after another chunk is not read as part of it.
        dataEnded = dataEnded || (seenData && !isType(type, "IDAT"));
        if (!seenHeader) {
            if (!isType(type, "IHDR") || length != 13)
                return Verdict::unsure;
            header.width = qFromBigEndian<quint32>(body);
            header.height = qFromBigEndian<quint32>(body + 4);
            header.bitDepth = quint8(body[8]);
            header.colorType = quint8(body[9]);
            header.interlace = quint8(body[12]);
            if (header.width > largestSide || header.height > largestSide)
                return Verdict::invalid;
            if (header.width == 0 || header.height == 0 || !isAllowedDepth(header.colorType, header.bitDepth)
                || body[10] != 0 || body[11] != 0 || header.interlace > 1
                || !PictureFile::fits(QSize(int(header.width), int(header.height)))
                // Qt holds 16 bits a channel in up to 8 bytes a pixel: whether that fits is the
                // decoder's to say.
                || (header.bitDepth == 16 && qint64(header.width) * header.height > PictureFile::largestPictureBytes / 8))
                return Verdict::unsure;
            seenHeader = true;
        } else if (isType(type, "PLTE")) {
            if (seenPalette)
                return Verdict::invalid; // a second palette, in any colour type
            // More entries than the depth indexes are taken; other colour types take any length
            // but none, and grey ones ignore it.
            if (header.colorType == 3 && (length == 0 || length % 3 != 0 || length > largestPalette))
                return Verdict::invalid;
            if (seenData) {
                decoderDecides = true; // out of place: the decoder warns and may ignore it
            } else {
                if (length == 0 && (header.colorType == 2 || header.colorType == 6))
                    return Verdict::invalid;
                seenPalette = true;
            }
        } else if (isType(type, "IDAT")) {
            if (header.colorType == 3 && !seenPalette)
                return Verdict::invalid; // a palette picture's data before its palette
            if (dataEnded) {
                decoderDecides = true; // after another chunk: only warned about once the stream ended
            } else if (!seenData) {
                imageData = body;
                imageSize = length;
                dataChunks.push_back(length);
            } else {
                if (joined.isEmpty())
                    joined.append(imageData, imageSize);
                joined.append(body, length);
                imageData = joined.constData();
                imageSize = joined.size();
                dataChunks.push_back(length);
            }
            seenData = true;
        } else if (isType(type, "IEND")) {
            if (!seenData)
                return Verdict::unsure;
            // The stream must end within the first run of data: the decoder does not look
            // past another chunk for the rest of it.
            const Verdict verdict =
                inflated(reinterpret_cast<const unsigned char*>(imageData), size_t(imageSize), dataChunks, header, stop);
            return verdict == Verdict::valid && decoderDecides ? Verdict::unsure : verdict;
        } else if (isCritical(type)) {
            decoderDecides = true; // a critical chunk no decoder here knows
        }
        at += qsizetype(length) + 12;
    }
}

} // namespace PngIntegrity
