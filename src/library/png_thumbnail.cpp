#include "library/png_thumbnail.h"

#include "platform/picture_file.h"
#include "rendering/large_image.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Past this much unpacked pixel data (a 4K screen takes 33 MB) the one-go inflate would
// hold too much at once; such pictures take the usual way.
constexpr qsizetype largestUnpackedBytes = 64 * 1024 * 1024;

constexpr char signature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', char(0x1a), '\n'};

quint32 bigEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

struct Header {
    int width = 0;
    int height = 0;
    int channels = 0; // 3 or 4
};

// The header and the concatenated pixel data; nothing when the file is not one this
// reader takes.
std::optional<std::pair<Header, QByteArray>> parse(const QByteArray& png)
{
    if (png.size() < 8 + 25 || std::memcmp(png.constData(), signature, 8) != 0)
        return std::nullopt;
    Header header;
    QByteArray data;
    bool ended = false;
    for (qsizetype at = 8; at + 12 <= png.size() && !ended;) {
        const quint32 length = bigEndian(png.constData() + at);
        if (length > quint32(png.size() - at - 12))
            return std::nullopt;
        const char* type = png.constData() + at + 4;
        const char* body = type + 4;
        // Damage anywhere fails the chunk's check, as it does in Qt's reader.
        if (libdeflate_crc32(0, type, size_t(length) + 4) != bigEndian(body + length))
            return std::nullopt;
        const auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
        if (at == 8) {
            const auto* b = reinterpret_cast<const uchar*>(body);
            // 8-bit RGB or RGBA, deflate, adaptive filters, not interlaced.
            if (!is("IHDR") || length != 13 || b[8] != 8 || (b[9] != 2 && b[9] != 6) || b[10] != 0 || b[11] != 0
                || b[12] != 0)
                return std::nullopt;
            const quint32 width = bigEndian(body);
            const quint32 height = bigEndian(body + 4);
            if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
                return std::nullopt;
            header = {int(width), int(height), b[9] == 6 ? 4 : 3};
        } else if (is("IDAT")) {
            data.append(body, length);
        } else if (is("IEND")) {
            ended = true;
        } else if (!(type[0] & 0x20) || is("gAMA") || is("cHRM") || is("iCCP") || is("tRNS") || is("eXIf")) {
            // A critical chunk this reader does not know (a palette), or one that changes
            // the colours or the orientation.
            return std::nullopt;
        }
        at += 12 + qsizetype(length);
    }
    if (!ended || data.isEmpty())
        return std::nullopt;
    return std::make_pair(header, std::move(data));
}

uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return uchar(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the row's filter in place; `prior` is the row above, unfiltered (zeros for the
// first row). False for an unknown filter type.
bool unfilter(int type, uchar* row, const uchar* prior, qsizetype size, int bpp)
{
    switch (type) {
    case 0:
        return true;
    case 1:
        for (qsizetype i = bpp; i < size; ++i)
            row[i] = uchar(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (qsizetype i = 0; i < size; ++i)
            row[i] = uchar(row[i] + prior[i]);
        return true;
    case 3:
        for (qsizetype i = 0; i < bpp; ++i)
            row[i] = uchar(row[i] + (prior[i] >> 1));
        for (qsizetype i = bpp; i < size; ++i)
            row[i] = uchar(row[i] + ((row[i - bpp] + prior[i]) >> 1));
        return true;
    case 4:
        for (qsizetype i = 0; i < bpp; ++i)
            row[i] = uchar(row[i] + prior[i]);
        for (qsizetype i = bpp; i < size; ++i)
            row[i] = uchar(row[i] + paeth(row[i - bpp], prior[i], prior[i - bpp]));
        return true;
    default:
        return false;
    }
}

// Sums of each target pixel's source pixels, a target row at a time. Colours are summed
// premultiplied by alpha, so transparent pixels lend no colour to their neighbours.
class AreaAverage {
public:
    AreaAverage(const Header& source, QSize target, QImage& out)
        : source_(source), target_(target), out_(out), column_(source.width), span_(target.width(), 0),
          sums_(size_t(target.width()) * 4, 0)
    {
        for (int x = 0; x < source.width; ++x) {
            column_[x] = int(qint64(x) * target.width() / source.width);
            ++span_[column_[x]];
        }
    }

    void add(int y, const uchar* row)
    {
        const int targetRow = int(qint64(y) * target_.height() / source_.height);
        if (targetRow != row_) {
            flush();
            row_ = targetRow;
        }
        ++rows_;
        quint64* sums = sums_.data();
        if (source_.channels == 3) {
            for (int x = 0; x < source_.width; ++x, row += 3) {
                quint64* s = sums + 4 * column_[x];
                s[0] += row[0];
                s[1] += row[1];
                s[2] += row[2];
            }
        } else {
            for (int x = 0; x < source_.width; ++x, row += 4) {
                quint64* s = sums + 4 * column_[x];
                const uint a = row[3];
                s[0] += row[0] * a;
                s[1] += row[1] * a;
                s[2] += row[2] * a;
                s[3] += a;
            }
        }
    }

    void flush()
    {
        if (rows_ == 0)
            return;
        auto* line = reinterpret_cast<QRgb*>(out_.scanLine(row_));
        for (int x = 0; x < target_.width(); ++x) {
            quint64* s = sums_.data() + 4 * x;
            const quint64 count = quint64(span_[x]) * rows_;
            if (source_.channels == 3) {
                line[x] = qRgb(int((s[0] + count / 2) / count), int((s[1] + count / 2) / count),
                               int((s[2] + count / 2) / count));
            } else {
                const quint64 scale = count * 255;
                line[x] = qRgba(int((s[0] + scale / 2) / scale), int((s[1] + scale / 2) / scale),
                                int((s[2] + scale / 2) / scale), int((s[3] + count / 2) / count));
            }
            s[0] = s[1] = s[2] = s[3] = 0;
        }
        rows_ = 0;
    }

private:
    Header source_;
    QSize target_;
    QImage& out_;
    std::vector<int> column_; // the target column of each source column
    std::vector<int> span_;   // how many source columns each target column takes
    std::vector<quint64> sums_;
    int row_ = 0;
    int rows_ = 0;
};

} // namespace

std::optional<QImage> PngThumbnail::decode(const QByteArray& png, QSize box, QSize* fullSize)
{
    const auto parsed = parse(png);
    if (!parsed)
        return std::nullopt;
    const auto& [header, data] = *parsed;
    const QSize full(header.width, header.height);
    if (!PictureFile::fits(full))
        return std::nullopt;
    const qsizetype stride = qsizetype(header.width) * header.channels;
    const qsizetype unpacked = (stride + 1) * header.height;
    if (unpacked > largestUnpackedBytes)
        return std::nullopt;

    // Mapped for this picture alone and unmapped after it: the pixels of a screen, read on
    // worker threads, would otherwise stay in those threads' heaps.
    const size_t bytes = size_t(unpacked) + size_t(stride);
    const std::unique_ptr<uchar, std::function<void(uchar*)>> buffer(
        static_cast<uchar*>(LargeImage::reserve(bytes)), [bytes](uchar* memory) { LargeImage::release(memory, bytes); });
    if (!buffer)
        return std::nullopt;
    uchar* const rows = buffer.get();
    {
        const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
            libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
        size_t written = 0;
        if (!inflater
            || libdeflate_zlib_decompress(inflater.get(), data.constData(), size_t(data.size()), rows,
                                          size_t(unpacked), &written)
                   != LIBDEFLATE_SUCCESS
            || written != size_t(unpacked))
            return std::nullopt;
    }

    QSize target = full;
    if (box.isValid() && (full.width() > box.width() || full.height() > box.height()))
        target = full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage out(target, header.channels == 3 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return std::nullopt;
    AreaAverage average(header, target, out);
    // The row above the first is zeros: the spare row at the end of the buffer.
    uchar* zeros = rows + unpacked;
    std::memset(zeros, 0, size_t(stride));
    const uchar* prior = zeros;
    for (int y = 0; y < header.height; ++y) {
        uchar* line = rows + qsizetype(y) * (stride + 1);
        if (!unfilter(line[0], line + 1, prior, stride, header.channels))
            return std::nullopt;
        average.add(y, line + 1);
        prior = line + 1;
    }
    average.flush();
    if (fullSize)
        *fullSize = full;
    return out;
}
