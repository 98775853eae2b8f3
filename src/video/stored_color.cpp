#include "video/stored_color.h"

#include "model/hex_color.h"

QColor storedColor(const QString& hex)
{
    const RgbBytes rgb = rgbFromHex(hex);
    return QColor::fromRgb(rgb.red, rgb.green, rgb.blue);
}
