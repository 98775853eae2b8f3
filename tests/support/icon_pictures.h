#pragma once

// Icons around a PNG entry: their readers decode the entry at its own size, whatever the
// header says. An icon's directory says 16 × 16 here; an Apple icon's reader gives no size.
#include "support/png_parts.h"

#include <QByteArray>
#include <QSize>
#include <QtEndian>

namespace IconPictures {

// A black RGB picture of `size`, a few hundred kilobytes for hundreds of megapixels.
inline QByteArray blackPng(QSize size)
{
    return PngParts::file(PngParts::header(quint32(size.width()), quint32(size.height()), 8, 2), {},
                          PngParts::zeros(quint64(size.height()) * (quint64(size.width()) * 3 + 1)));
}

// An icon of one entry, `png`, whose directory says 16 × 16 at 32 bits.
inline QByteArray ico(const QByteArray& png)
{
    QByteArray bytes(6 + 16, '\0');
    char* at = bytes.data();
    qToLittleEndian<quint16>(1, at + 2); // an icon, not a cursor
    qToLittleEndian<quint16>(1, at + 4); // one entry
    at[6] = 16;
    at[7] = 16;
    qToLittleEndian<quint16>(1, at + 10);  // planes
    qToLittleEndian<quint16>(32, at + 12); // bits a pixel
    qToLittleEndian<quint32>(quint32(png.size()), at + 14);
    qToLittleEndian<quint32>(quint32(bytes.size()), at + 18);
    return bytes + png;
}

// An Apple icon of one entry, `png`, stored as the 1024 × 1024 one.
inline QByteArray icns(const QByteArray& png)
{
    QByteArray entry = QByteArray("ic10") + QByteArray(4, '\0') + png;
    qToBigEndian<quint32>(quint32(entry.size()), entry.data() + 4);
    QByteArray bytes = QByteArray("icns") + QByteArray(4, '\0') + entry;
    qToBigEndian<quint32>(quint32(bytes.size()), bytes.data() + 4);
    return bytes;
}

} // namespace IconPictures
