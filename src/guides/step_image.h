#pragma once

#include <QByteArray>
#include <QImage>

// The picture of a step, read from its stored bytes in any format Qt reads. Sizes are in
// pixels: a PNG's physical-size chunk is ignored, so every consumer measures alike.
namespace StepImage {

// Null when the bytes are no image, or one larger than any capture (PictureFile's bound).
QImage decode(const QByteArray& bytes);

// Whether decode() would give a picture; faster than decoding for ordinary PNG files.
bool decodes(const QByteArray& bytes);

// Steps and logos keep at most this many pixels on their longer side.
inline constexpr int longestSide = 1600;

// `image` reduced so its longer side is at most longestSide pixels; smaller ones unchanged.
QImage fitted(const QImage& image);

} // namespace StepImage
