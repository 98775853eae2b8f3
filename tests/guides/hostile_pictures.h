#pragma once

// Step pictures of a few hundred bytes whose headers claim far more than they hold.
#include "guide_fixtures.h"
#include "support/written_pictures.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>

namespace HostilePictures {

inline QByteArray jpeg(const QImage& image, bool progressive)
{
    return WrittenPictures::written(image, "jpeg", progressive);
}

// A small JPEG whose frame header says it is `size` (see WrittenPictures::jpegClaiming).
inline QByteArray jpegClaiming(QSize size, bool progressive, QByteArrayView sampling = {})
{
    return WrittenPictures::jpegClaiming(GuideFixtures::picture(16, 16), size, progressive, sampling);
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
