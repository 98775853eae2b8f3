#pragma once

#include <QByteArray>
#include <QImage>

// The picture of a step, read from its stored bytes in any format Qt reads. Sizes are in
// pixels: a PNG's physical-size chunk is ignored, so every consumer measures alike.
namespace StepImage {

// Null when the bytes are no image.
QImage decode(const QByteArray& bytes);

} // namespace StepImage
