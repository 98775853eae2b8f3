#include "model/hex_color.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr quint64 fallbackValue = 0xFF654F;

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The whole text as a signed 64-bit hexadecimal number: an optional sign, then digits only.
std::optional<qint64> parseHex(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0 || value > (limit - digit) / 16)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return negative ? qint64(0 - value) : qint64(value);
}

} // namespace

RgbBytes rgbFromHex(QStringView text)
{
    const quint64 bits = quint64(parseHex(text).value_or(fallbackValue));
    return {quint8((bits >> 16) & 0xFF), quint8((bits >> 8) & 0xFF), quint8(bits & 0xFF)};
}

QString hexFromRgb(RgbBytes rgb)
{
    return QString::asprintf("%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
}

quint8 byteFromUnit(float component)
{
    if (!std::isfinite(component))
        return 0;
    return quint8(std::clamp(component, 0.0f, 1.0f) * 255.0f);
}

quint8 byteFromWide(quint16 component)
{
    return quint8(quint32(component) * 255 / 65535);
}
