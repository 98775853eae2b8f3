#pragma once

// Step pictures of a few hundred bytes whose headers claim far more than they hold.
#include "guide_fixtures.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>

namespace HostilePictures {

inline QByteArray jpeg(const QImage& image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A small JPEG whose frame header says it is `size`, each component sampled as `sampling`
// gives it (0x11 for every pixel, 0x22 for a quarter; empty leaves the writer's): the
// decoder fills what the data lacks.
inline QByteArray jpegClaiming(QSize size, bool progressive, QByteArrayView sampling = {})
{
    QByteArray bytes = jpeg(GuideFixtures::picture(16, 16), progressive);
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

// `jpeg` with its first scan naming only its first component, as when each component has a
// scan of its own: its decoder then holds every coefficient, as for a progressive one.
inline QByteArray oneComponentFirstScan(QByteArray jpeg)
{
    const qsizetype scan = jpeg.indexOf(QByteArray("\xff\xda", 2));
    if (scan < 0)
        return {};
    // Marker, length, component count, then two bytes a component and three more.
    const int count = jpeg.at(scan + 4);
    QByteArray header = jpeg.mid(scan, 5 + 2);
    header += jpeg.mid(scan + 5 + 2 * count, 3);
    header[4] = 1;
    qToBigEndian(quint16(header.size() - 2), header.data() + 2);
    const int length = qFromBigEndian<quint16>(jpeg.constData() + scan + 2);
    return jpeg.left(scan) + header + jpeg.mid(scan + 2 + length);
}

} // namespace HostilePictures
