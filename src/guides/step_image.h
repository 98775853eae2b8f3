#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <stop_token>

// The picture of a step, read from its stored bytes in any format Qt reads. Sizes are in
// pixels: a PNG's physical-size chunk is ignored, so every consumer measures alike.
namespace StepImage {

// Null when the bytes are no image, or one larger than any capture (PictureFile's bound);
// null too once `stopped` says so, which ends the reading at the reader's next read.
QImage decode(const QByteArray& bytes, const std::function<bool()>& stopped = {});

// A picture read to be shown at a given size, and the size it has itself.
struct Fitted {
    QImage image;
    QSize full;
};

// The picture scaled to `size` (aspect ratio ignored), read without a full-size copy beside
// it: where Qt's reader scales while reading (8-bit colour PNG, JPEG) only the small picture
// is ever held, otherwise the whole picture and little more. The image is null when
// decode() would give nothing, and once `stop` is requested, which ends the reading early.
Fitted decodeFitted(const QByteArray& bytes, QSize size, const std::stop_token& stop);

// Whether decode() would give a picture; faster than decoding for ordinary PNG files.
bool decodes(const QByteArray& bytes);

// Steps and logos keep at most this many pixels on their longer side.
inline constexpr int longestSide = 1600;

// `image` reduced so its longer side is at most longestSide pixels; smaller ones unchanged.
QImage fitted(const QImage& image);

} // namespace StepImage
