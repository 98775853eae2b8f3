#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

// The stored colour text as a QColor, and back (model/hex_color.h reads and writes the text).
QColor colorFromHex(QStringView text);

// The text a colour well stores for a picked colour: six hexadecimal digits, each component
// clamped and truncated. Nothing for a colour that is not valid or cannot be expressed as RGB.
std::optional<QString> hexFromColor(const QColor& color);
