#pragma once

// Pictures at the edges of what Kelvoran reads: pages as tall as a scrolling screenshot gets,
// and files whose header claims far more pixels than any capture has.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QtEndian>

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

} // namespace LargePictures
