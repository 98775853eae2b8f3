#pragma once

// Pieces shared by the renderer's source files; not for other callers.

#include "model/markup.h"

#include <QColor>
#include <QFont>
#include <QTextLayout>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>

class QImage;
class QPainter;

namespace MarkupRenderer::detail {

// The values every tool drawing starts from.
struct Geometry {
    QPointF start; // first point in the drawing space
    QPointF end;   // last point
    QRectF box;    // spanned by start and end
    double stroke; // line width, at least 2
    QColor color;
};
// What lenses enlarge: a picture covering the normalized part `part` of the image.
struct LensSource {
    const QImage* image = nullptr;
    QRectF part;
};
void drawWithLens(QPainter& painter, const Markup& mark, const LensSource& source, const QRectF& r);

// Stored values are drawn only inside these limits: a file may hold any finite number, and
// each of them ends up as a pixel count, a size or a font. NaN gives `fallback`.
double clampedOr(double value, double low, double high, double fallback);
// A normalized point held one image beside the image at most.
QPointF usablePoint(const QPointF& p);
// Degrees in (-360, 360); 0 when not finite.
double usableRotation(const std::optional<double>& rotation);

Geometry geometry(const Markup& mark, const QRectF& r);
double strokeWidth(const Markup& mark, const QRectF& r);
QPointF mapPoint(const QPointF& p, const QRectF& r);

// A text annotation laid out in its box.
struct TextBox {
    QFont font;
    QRectF rect;
    std::unique_ptr<QTextLayout> layout;
};
TextBox textBox(const Markup& mark, const QRectF& r);
void drawText(QPainter& painter, const Markup& mark, const MarkupStyle& style, const QRectF& r, const QColor& color);
// The label of a number badge and the rectangle it takes, centred on `centre`.
void drawBadgeLabel(QPainter& painter, const QString& text, double diameter, const QPointF& centre);
QRectF badgeLabelRect(const QString& text, double diameter, const QPointF& centre);
double badgeDiameter(double stroke);

// The normalized region a lens shows, or nothing when it is drawn as a plain outline.
std::optional<QRectF> lensSample(const Markup& mark, const QRectF& r);
// Everything an annotation may paint, its shadow included.
QRectF reach(const Markup& mark, const QRectF& r);

} // namespace MarkupRenderer::detail
