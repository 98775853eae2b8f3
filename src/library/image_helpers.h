#pragma once

#include <QByteArray>

#include <optional>

class QImage;

// PNG bytes of an image; absent when the image cannot be encoded.
std::optional<QByteArray> pngData(const QImage& image);

// Colours from hexadecimal text: rgbFromHex in "model/hex_color.h".
