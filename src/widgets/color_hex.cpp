#include "widgets/color_hex.h"

#include "model/hex_color.h"

QColor colorFromHex(QStringView text)
{
    const RgbBytes rgb = rgbFromHex(text);
    return QColor::fromRgb(rgb.red, rgb.green, rgb.blue);
}

std::optional<QString> hexFromColor(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    if (!rgb.isValid())
        return std::nullopt;
    if (rgb.spec() == QColor::ExtendedRgb)
        return hexFromRgb({byteFromUnit(rgb.redF()), byteFromUnit(rgb.greenF()), byteFromUnit(rgb.blueF())});
    const QRgba64 wide = rgb.rgba64();
    return hexFromRgb({byteFromWide(wide.red()), byteFromWide(wide.green()), byteFromWide(wide.blue())});
}
