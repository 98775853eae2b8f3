#pragma once

// Pictures at the edges of what Kelvoran reads: pages as tall as a scrolling screenshot gets,
// and files whose header claims far more pixels than any capture has.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QtEndian>

#include <functional>

#include <zlib.h>

namespace LargePictures {

// A white page of `size` with a dark band every 1,000 rows and a red last row, so a picture
// cut short or scaled shows.
inline QImage page(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 500; y < size.height(); y += 1000)
        painter.fillRect(0, y, size.width(), 40, QColor(20, 40, 60));
    painter.fillRect(0, size.height() - 1, size.width(), 1, Qt::red);
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A small PNG whose header says it is `size`: what a decompression bomb shows first.
inline QByteArray pngClaiming(QSize size)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray bytes = encoded(small, "png");
    // Signature (8), IHDR length (4) and type (4), then width and height.
    qToBigEndian(quint32(size.width()), bytes.data() + 16);
    qToBigEndian(quint32(size.height()), bytes.data() + 20);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), 17);
    qToBigEndian(quint32(crc), bytes.data() + 29);
    return bytes;
}

// A small JPEG whose frame header says it is `size`.
inline QByteArray jpegClaiming(QSize size)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray bytes = encoded(small, "jpg");
    const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        return {};
    // Marker (2), length (2), precision (1), then height and width.
    qToBigEndian(quint16(size.height()), bytes.data() + frame + 5);
    qToBigEndian(quint16(size.width()), bytes.data() + frame + 7);
    return bytes;
}

namespace detail {

inline void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    char word[4];
    qToBigEndian(quint32(data.size()), word);
    png.append(word, 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))), word);
    png.append(word, 4);
}

// Rows of `rowBytes` bytes (each led by its filter byte) compressed at `level` as `fill`
// writes them one at a time into the row it is given, so the picture itself is never held.
inline QByteArray deflatedRows(int rows, qsizetype rowBytes, int level, const std::function<void(int, QByteArray&)>& fill)
{
    QByteArray row(rowBytes, 0), data;
    QByteArray out(1 << 20, 0);
    z_stream stream{};
    deflateInit(&stream, level);
    for (int y = 0; y < rows; ++y) {
        fill(y, row);
        const bool last = y == rows - 1;
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return data;
}

} // namespace detail

// A PNG of `size` in one colour, written row by row so the picture itself is never held: 8-bit
// RGB, or with `palette` one byte a pixel indexing a table of that colour. Every row after the
// first repeats the one above, so even 17000 x 17000 pixels take about a megabyte.
inline QByteArray solidPng(QSize size, QColor color, bool palette = false)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, 0);
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = 8;               // bits a sample
    header[9] = palette ? 3 : 2; // indexed or RGB; compression, filter and interlace stay 0
    detail::appendChunk(png, "IHDR", header);
    if (palette) {
        const char entry[] = {char(color.red()), char(color.green()), char(color.blue())};
        detail::appendChunk(png, "PLTE", QByteArray(entry, 3));
    }
    const int channels = palette ? 1 : 3;
    const QByteArray data = detail::deflatedRows(size.height(), 1 + qsizetype(size.width()) * channels,
                                                 Z_BEST_COMPRESSION, [&](int y, QByteArray& row) {
                                                     row.fill(0);
                                                     // The first row: its first pixel, then differences of zero ("Sub");
                                                     // after it each row equals the one above ("Up").
                                                     row[0] = y == 0 ? 1 : 2;
                                                     if (y == 0 && !palette) {
                                                         row[1] = char(color.red());
                                                         row[2] = char(color.green());
                                                         row[3] = char(color.blue());
                                                     }
                                                 });
    detail::appendChunk(png, "IDAT", data);
    detail::appendChunk(png, "IEND", {});
    return png;
}

} // namespace LargePictures
