#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

struct CaptureBranding;
class QPainter;

// The watermark of a screenshot: a logo or a line of text on a 3 x 3 grid, drawn on top of
// everything else with its own opacity.
namespace BrandingRenderer {

// A new image with the watermark drawn, or the image itself when the branding is absent or
// switched off. Throws KelvError only when there is no memory for the new image.
QImage apply(const QImage& image, const std::optional<CaptureBranding>& branding);

// Draws the watermark placed within `r` onto `painter` (the canvas over its displayed image).
void draw(QPainter& painter, const std::optional<CaptureBranding>& branding, const QRectF& r);

// The logo, or the text set as a picture; a null image when there is nothing to draw.
QImage graphic(const CaptureBranding& branding);

// Reads a logo file into PNG bytes of at most 1024 pixels on the longer side, upright.
// Throws KelvError with a sentence for the user.
QByteArray importLogo(const QString& path);

} // namespace BrandingRenderer
