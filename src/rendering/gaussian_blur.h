#pragma once

#include <QImage>
#include <QRect>

// A separable Gaussian blur run over scanlines. The picture counts as extended beyond its
// edges by repeating its edge pixels, so a blurred corner does not darken.
namespace GaussianBlur {

// The part `region` of `image` blurred with standard deviation `sigma` (pixels), as an
// ARGB32_Premultiplied image of the region's size. `region` must lie inside the image.
// A null image when the memory for it cannot be had.
QImage blurredRegion(const QImage& image, const QRect& region, double sigma);

// A whole Alpha8 image (a shadow's silhouette) blurred the same way; null without memory.
QImage blurredAlpha(const QImage& alpha, double sigma);

} // namespace GaussianBlur
