#pragma once

#include <QImage>
#include <QSize>

#include <stop_token>

// Shrinking a picture that may be as large as any capture to the size it is shown at,
// without a second picture of its size beside it.
namespace ImageReduction {

// `source` scaled to `size` (aspect ratio ignored), smoothed as Qt's smooth scaling does. A
// large source is first averaged over whole blocks of pixels a band of rows at a time, so
// besides the source only one band and a picture a few times `size` are held. Null when
// `stop` is requested first or there is no memory for the result.
QImage scaled(const QImage& source, QSize size, const std::stop_token& stop = {});

} // namespace ImageReduction
