#include "rendering/stored_color.h"

#include "model/hex_color.h"

QColor storedColor(QStringView hex)
{
    const RgbBytes rgb = rgbFromHex(hex);
    return QColor::fromRgb(rgb.red, rgb.green, rgb.blue);
}
