#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <optional>

#include "model/markup_tool.h"

struct Markup;
class QPainter;

// Flattens a screenshot and its annotations into one picture, and draws single annotations
// for the editor's canvas. Annotation units: points normalized to the image (top-left
// origin), widths and text sizes as fractions of the width of the rectangle drawn into.
namespace MarkupRenderer {

// The picture at the source's pixel size: blur regions first, then every other annotation in
// list order, then the crop (normalized; ignored when 0.01 or less in either dimension).
// Throws KelvError when a redaction, blur or crop cannot be applied (no pixels to draw on,
// not enough memory): callers must not save, copy or pin the source in its place.
QImage render(const QImage& source, const QList<Markup>& marks, const std::optional<QRectF>& crop = std::nullopt);

// The source with every blur region applied, same size; the source itself when there are
// none. Throws KelvError like render.
QImage blurred(const QImage& source, const QList<Markup>& marks);

// Draws one annotation onto `painter` in the image rectangle `r` (painter coordinates).
// `magnifierSource` is the picture lenses enlarge; without it a lens is a plain outline.
void draw(QPainter& painter, const Markup& mark, const QImage* magnifierSource, const QRectF& r);

// What lenses enlarge: the picture with every other annotation drawn (never a lens), cut to
// the normalized part `part` that the lenses of a list sample. Empty without such lenses.
struct LensPicture {
    QImage image;
    QRectF part;
};
// From `base`, the source with its blur regions already applied (see blurred). Throws
// KelvError like render.
LensPicture lensPicture(const QImage& base, const QList<Markup>& marks);
// Draws one annotation as above, a lens enlarging `lenses`.
void draw(QPainter& painter, const Markup& mark, const LensPicture& lenses, const QRectF& r);

// Whether a drop shadow is drawn for annotations of the tool (the others ignore the setting).
bool castsShadow(MarkupTool tool);

// Hit-testing and selection region of an annotation, in the coordinates of `r`.
QRectF bounds(const Markup& mark, const QRectF& r);
QFont textFont(const Markup& mark, const QRectF& r);
// The box a text annotation wraps its text in.
QRectF textLayout(const Markup& mark, const QRectF& r);
// Outline of a number badge: "square", "diamond", "bubble", anything else a circle.
QPainterPath markerPath(const QString& shape, const QRectF& rect);
// The normalized region a magnifier shows: the lens's aspect, fitted into the image.
QRectF magnifierRect(const QRectF& source, const QSizeF& lensSize, const QSizeF& imageSize, double magnification);

// Whether every pixel of `image` is fully opaque.
bool isOpaque(const QImage& image);
// PNG (8-bit RGB when every pixel is opaque, else RGBA), or JPEG over white with quality
// 0.1...1; nothing when encoding fails.
std::optional<QByteArray> imageData(const QImage& image, bool jpeg, double quality = 0.9);

// The inspector's blur slider (percent) and the radius in pixels, cubic so that small
// radii get most of the slider.
double blurRadius(double strength);
double blurStrength(double radius);

} // namespace MarkupRenderer
