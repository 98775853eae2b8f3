#include "rendering/png_bands.h"

#include "platform/parallel_map.h"

#include <QList>
#include <QThread>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int channels = 3;
constexpr qsizetype windowBytes = 32 * 1024;
// Below this many rows a band is not worth a thread of its own.
constexpr int minimumBandRows = 64;
constexpr int bandsPerThread = 3;
// How often an encode asks whether to stop: rows filtered, bytes given to zlib at a time.
constexpr int rowsBetweenStops = 32;
constexpr qsizetype bytesBetweenStops = 4 * 1024 * 1024;

// Rows [first, first + count) of the image.
struct Band {
    int first = 0;
    int count = 0;
};

// A band compressed, with the Adler-32 of its filtered bytes, which the stream's trailer sums.
struct Deflated {
    QByteArray bytes;
    uLong adler = 1;
    qsizetype length = 0;
    bool ok = false;
};

void appendBigEndian(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray& file, const char (&type)[5], const QByteArray& data)
{
    appendBigEndian(file, quint32(data.size()));
    const qsizetype start = file.size();
    file.append(type, 4);
    file.append(data);
    const auto* typed = reinterpret_cast<const Bytef*>(file.constData() + start);
    appendBigEndian(file, quint32(crc32(0, typed, uInt(file.size() - start))));
}

// The row as the file holds it before filtering: red, green and blue of each pixel.
void rgbRow(const QImage& image, int y, uchar* out)
{
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const int width = image.width();
    for (int x = 0; x < width; ++x) {
        out[channels * x] = uchar(qRed(pixels[x]));
        out[channels * x + 1] = uchar(qGreen(pixels[x]));
        out[channels * x + 2] = uchar(qBlue(pixels[x]));
    }
}

// How far a filtered byte, read as signed, is from zero.
inline quint32 magnitude(uchar value)
{
    return value < 128 ? value : 256u - value;
}

// Writes the filter type and the filtered row to `out`: of the five filters, the one whose
// bytes, read as signed, have the smallest sum of magnitudes. `previous` is all zeros for
// the first row of the image. One plain loop per filter, so the compiler vectorises each:
// filtering is most of an encode's time.
void filterRow(const uchar* row, const uchar* previous, qsizetype size, std::array<QByteArray, 5>& trial, uchar* out)
{
    auto* sub = reinterpret_cast<uchar*>(trial[1].data());
    auto* up = reinterpret_cast<uchar*>(trial[2].data());
    auto* average = reinterpret_cast<uchar*>(trial[3].data());
    auto* paeth = reinterpret_cast<uchar*>(trial[4].data());
    const qsizetype first = std::min<qsizetype>(channels, size);
    for (qsizetype i = 0; i < first; ++i) {
        sub[i] = row[i];
        average[i] = uchar(row[i] - (previous[i] >> 1));
        paeth[i] = uchar(row[i] - previous[i]);
    }
    for (qsizetype i = first; i < size; ++i)
        sub[i] = uchar(row[i] - row[i - channels]);
    for (qsizetype i = 0; i < size; ++i)
        up[i] = uchar(row[i] - previous[i]);
    for (qsizetype i = first; i < size; ++i)
        average[i] = uchar(row[i] - ((row[i - channels] + previous[i]) >> 1));
    for (qsizetype i = first; i < size; ++i) {
        const int left = row[i - channels];
        const int above = previous[i];
        const int corner = previous[i - channels];
        const int toLeft = std::abs(above - corner);
        const int toAbove = std::abs(left - corner);
        const int toCorner = std::abs(left + above - 2 * corner);
        const int predicted = toLeft <= toAbove && toLeft <= toCorner ? left : toAbove <= toCorner ? above : corner;
        paeth[i] = uchar(row[i] - predicted);
    }
    std::array<quint32, 5> sums{};
    for (qsizetype i = 0; i < size; ++i) {
        sums[0] += magnitude(row[i]);
        sums[1] += magnitude(sub[i]);
        sums[2] += magnitude(up[i]);
        sums[3] += magnitude(average[i]);
        sums[4] += magnitude(paeth[i]);
    }
    const int best = int(std::min_element(sums.begin(), sums.end()) - sums.begin());
    out[0] = uchar(best);
    std::memcpy(out + 1, best == 0 ? row : reinterpret_cast<const uchar*>(trial[best].constData()), std::size_t(size));
}

// Empty when stopped.
QByteArray filtered(const QImage& image, const Band& band, const std::function<bool()>& stopped)
{
    const qsizetype rowBytes = qsizetype(image.width()) * channels;
    QByteArray out(band.count * (rowBytes + 1), Qt::Uninitialized);
    QByteArray previous(rowBytes, '\0');
    QByteArray row(rowBytes, Qt::Uninitialized);
    std::array<QByteArray, 5> trial;
    for (QByteArray& t : trial)
        t.resize(rowBytes);
    auto* rowData = reinterpret_cast<uchar*>(row.data());
    auto* previousData = reinterpret_cast<uchar*>(previous.data());
    if (band.first > 0)
        rgbRow(image, band.first - 1, previousData);
    for (int i = 0; i < band.count; ++i) {
        if (stopped && i % rowsBetweenStops == 0 && stopped())
            return {};
        rgbRow(image, band.first + i, rowData);
        filterRow(rowData, previousData, rowBytes, trial,
                  reinterpret_cast<uchar*>(out.data()) + i * (rowBytes + 1));
        std::swap(rowData, previousData);
    }
    return out;
}

// Raw deflate of `data`, primed with `dictionary`; byte-aligned and open unless `last`, so
// the next band's bytes can follow.
Deflated deflated(QByteArrayView data, QByteArrayView dictionary, int level, bool last,
                  const std::function<bool()>& stopped)
{
    Deflated result;
    result.length = data.size();
    result.adler = libdeflate_adler32(1, data.constData(), std::size_t(data.size()));
    z_stream stream{};
    // Filtered rows compress best with the strategy meant for them, as libpng uses.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        return result;
    if (!dictionary.isEmpty()
        && deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()), uInt(dictionary.size()))
               != Z_OK) {
        deflateEnd(&stream);
        return result;
    }
    result.bytes.resize(qsizetype(deflateBound(&stream, uLong(data.size()))) + 64);
    // The input in pieces, each compressed without a flush: the stream is the one a single
    // call makes, and a stop is asked for between pieces.
    auto* next = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    qsizetype left = data.size();
    stream.next_out = reinterpret_cast<Bytef*>(result.bytes.data());
    stream.avail_out = uInt(result.bytes.size());
    for (;;) {
        if (stream.avail_in == 0 && left > 0) {
            if (stopped && stopped())
                break;
            const qsizetype piece = std::min(left, bytesBetweenStops);
            stream.next_in = next;
            stream.avail_in = uInt(piece);
            next += piece;
            left -= piece;
        }
        const int flush = left > 0 ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        const int status = deflate(&stream, flush);
        if (status == Z_STREAM_ERROR)
            break;
        if (flush != Z_NO_FLUSH && (last ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0)) {
            result.ok = true;
            break;
        }
        if (stream.avail_out == 0) {
            const qsizetype used = qsizetype(stream.total_out);
            result.bytes.resize(result.bytes.size() * 2);
            stream.next_out = reinterpret_cast<Bytef*>(result.bytes.data()) + used;
            stream.avail_out = uInt(result.bytes.size() - used);
        }
    }
    result.bytes.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result;
}

QList<Band> bandsOf(int height)
{
    // A few bands per thread: one that compresses slowly (text, a photo) does not leave the
    // other threads waiting at the end.
    const int count = std::clamp(height / minimumBandRows, 1, bandsPerThread * std::max(1, QThread::idealThreadCount()));
    QList<Band> bands;
    for (int i = 0; i < count; ++i) {
        const int first = int(qint64(height) * i / count);
        bands.append(Band{first, int(qint64(height) * (i + 1) / count) - first});
    }
    return bands;
}

} // namespace

namespace PngBands {

QByteArray encode(const QImage& source, int level, const std::function<bool()>& stopped)
{
    const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const QList<Band> bands = bandsOf(image.height());
    // Each band is filtered and compressed in one go. Its dictionary, the last 32 KB of the
    // rows before it, is filtered again here rather than waited for: a few rows.
    const qsizetype filteredRowBytes = qsizetype(image.width()) * channels + 1;
    const int windowRows = int((windowBytes + filteredRowBytes - 1) / filteredRowBytes);
    const int lastFirst = bands.constLast().first;
    const QList<Deflated> parts = mapInParallel(bands, [&image, level, windowRows, lastFirst, filteredRowBytes,
                                                        &stopped](const Band& band) {
        const int lead = std::min(band.first, windowRows);
        const QByteArray rows = filtered(image, Band{band.first - lead, band.count + lead}, stopped);
        if (rows.isEmpty())
            return Deflated{};
        const QByteArrayView before = QByteArrayView(rows).first(lead * filteredRowBytes);
        return deflated(QByteArrayView(rows).sliced(before.size()), before.last(std::min(windowBytes, before.size())),
                        level, band.first == lastFirst, stopped);
    });

    // zlib's header: deflate with a 32 KB window, the level named, and the check bits.
    const int cmf = 0x78;
    int flags = (level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3) << 6;
    flags |= (31 - (cmf * 256 + flags) % 31) % 31;
    QByteArray stream;
    stream.append(char(cmf));
    stream.append(char(flags));
    uLong adler = 1;
    for (const Deflated& part : parts) {
        if (!part.ok)
            return {};
        stream.append(part.bytes);
        adler = adler32_combine(adler, part.adler, z_off_t(part.length));
    }
    appendBigEndian(stream, quint32(adler));

    QByteArray header;
    appendBigEndian(header, quint32(image.width()));
    appendBigEndian(header, quint32(image.height()));
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, standard filters, no interlace

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    appendChunk(file, "IHDR", header);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        QByteArray density;
        appendBigEndian(density, quint32(image.dotsPerMeterX()));
        appendBigEndian(density, quint32(image.dotsPerMeterY()));
        density.append(char(1)); // per metre
        appendChunk(file, "pHYs", density);
    }
    appendChunk(file, "IDAT", stream);
    appendChunk(file, "IEND", QByteArray());
    return file;
}

} // namespace PngBands
