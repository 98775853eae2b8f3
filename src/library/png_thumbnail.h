#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// A card-sized picture of a screenshot PNG, made several times faster than decoding the
// whole image and scaling it: the pixel data is inflated in one go, and each row is added
// into the smaller picture as soon as it is unfiltered (area averaging), so the full-size
// image is never built. Takes the PNGs screenshots are (8-bit RGB or RGBA, not interlaced,
// no colour profile or gamma to honour); for any other file, or one that does not decode
// cleanly, it gives nothing and the caller reads the file the usual way.
namespace PngThumbnail {

// The picture in `png` scaled to fit `box` (never enlarged), opaque as RGB32, else
// premultiplied ARGB32. `fullSize`, when given, gets the size the file holds.
std::optional<QImage> decode(const QByteArray& png, QSize box, QSize* fullSize = nullptr);

} // namespace PngThumbnail
