#pragma once

#include <QByteArray>

#include <optional>

class QColor;
class QImage;
class QString;

// PNG bytes of an image; absent when the image cannot be encoded.
std::optional<QByteArray> pngData(const QImage& image);

// An sRGB colour from hexadecimal text such as "FF654F": red from bits 16-23, green 8-15,
// blue 0-7. Text that is not one whole base-16 number (a "#" included) gives 0xFF654F.
QColor colorFromHex(const QString& text);
