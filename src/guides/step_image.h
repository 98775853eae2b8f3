#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <stop_token>

// The picture of a step, read from its stored bytes in any format whose header gives the size
// it decodes at (ForeignPicture::sizedFormats()). Sizes are in pixels: a PNG's physical-size
// chunk is ignored, so every consumer measures alike.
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

// A guide's open decodes no step picture of more pixels than this whole.
inline constexpr qint64 largestCheckedWhole = 40'000'000;

enum class OpenCheck {
    opens,   // decode() gives a picture
    refused, // no picture, or one the open cannot vouch for within its bounds
    stopped, // `stop` answered true first
};

// Whether a guide's open takes the picture, answered without building it where that can
// be done: ordinary PNG files are checked without decoding, JPEG files in several scans or
// past largestCheckedWhole are read at an eighth of their size, and what none of those
// vouches for is decoded whole only up to largestCheckedWhole pixels. A JPEG past that
// whose decoder would hold more coefficients than such a picture is refused, as is any
// other picture past it, and any in a format whose header may understate the size it decodes
// at. `stop`, when given, is asked between pieces of the work, and the reading fails once it
// answers true.
OpenCheck checkForOpening(const QByteArray& bytes, const std::function<bool()>& stop = {});

// Steps and logos keep at most this many pixels on their longer side.
inline constexpr int longestSide = 1600;

// `image` reduced so its longer side is at most longestSide pixels; smaller ones unchanged.
QImage fitted(const QImage& image);

} // namespace StepImage
