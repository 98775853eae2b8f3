#pragma once

// Pictures as Qt's writers make them, and small JPEGs whose frame claims far more than they
// hold, for the tests of what is read from elsewhere.
#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>

namespace WrittenPictures {

// `image` in `format`; a JPEG stored in several scans when `progressive`.
inline QByteArray written(const QImage& image, const QByteArray& format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// `small` as a JPEG whose frame header says it is `size`, each component sampled as
// `sampling` gives it (0x11 for every pixel, 0x22 for a quarter; empty leaves the writer's):
// the decoder fills what the data lacks.
inline QByteArray jpegClaiming(const QImage& small, QSize size, bool progressive, QByteArrayView sampling = {})
{
    QByteArray bytes = written(small, "jpeg", progressive);
    const qsizetype frame = bytes.indexOf(QByteArray(progressive ? "\xff\xc2" : "\xff\xc0", 2));
    if (frame < 0)
        return {};
    // Marker (2), length (2), precision (1), height, width, components, then three bytes each.
    qToBigEndian(quint16(size.height()), bytes.data() + frame + 5);
    qToBigEndian(quint16(size.width()), bytes.data() + frame + 7);
    for (qsizetype i = 0; i < sampling.size() && i < bytes.at(frame + 9); ++i)
        bytes[frame + 10 + 3 * i + 1] = sampling[i];
    return bytes;
}

// A progressive JPEG of a few hundred bytes whose frame says `size`, every component sampled
// at every pixel: its decoder would hold two bytes for each of three coefficients a pixel.
inline QByteArray progressiveClaiming(QSize size)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    return jpegClaiming(small, size, true, "\x11\x11\x11");
}

} // namespace WrittenPictures
