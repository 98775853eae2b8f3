#pragma once

#include <QString>
#include <QStringView>

// Colours are stored as hexadecimal text ("20242D"). These read and write it as red, green and
// blue bytes; each user makes its own colour type from them.
struct RgbBytes {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    bool operator==(const RgbBytes&) const = default;
};

// The whole text as one signed 64-bit hexadecimal number, its low 24 bits as red, green and
// blue. Text that is not such a number gives the warm orange "FF654F", so a damaged record
// still draws something visible.
RgbBytes rgbFromHex(QStringView text);

// Six upper-case hexadecimal digits.
QString hexFromRgb(RgbBytes rgb);

// A colour component of 0…1 as a stored byte: clamped to 0…1 (an extended-range colour would
// otherwise give more than two digits), times 255 and truncated; not a number gives 0.
quint8 byteFromUnit(float component);

// A 16-bit component as a stored byte, exactly (times 255 over 65535, truncated).
quint8 byteFromWide(quint16 component);
