#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

// Colours are stored as hexadecimal text ("20242D"). Text that is not a hexadecimal number
// gives the warm orange "FF654F", so a damaged record still draws something visible.
QColor colorFromHex(QStringView text);

// The text a colour well stores for a picked colour: red, green and blue, each clamped to
// 0…1 (an extended-range colour would otherwise give more than two digits), times 255 and
// truncated, as six upper-case hexadecimal digits. Nothing for a colour that is not valid
// or cannot be expressed as RGB.
std::optional<QString> hexFromColor(const QColor& color);
