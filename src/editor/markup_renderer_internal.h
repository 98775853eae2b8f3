#pragma once

// Pieces shared by the renderer's source files; not for other callers.

#include "model/markup.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace MarkupRenderer::detail {

// The values every tool drawing starts from.
struct Geometry {
    QPointF start;  // first point in the drawing space
    QPointF end;    // last point
    QRectF box;     // spanned by start and end
    double stroke;  // line width, at least 2
    QColor color;
};
Geometry geometry(const Markup& mark, const QRectF& r);
double strokeWidth(const Markup& mark, const QRectF& r);
QPointF mapPoint(const QPointF& p, const QRectF& r);

void drawText(QPainter& painter, const Markup& mark, const MarkupStyle& style, const QRectF& r, const QColor& color);
// The label of a number badge and the rectangle it takes, centred on `centre`.
void drawBadgeLabel(QPainter& painter, const QString& text, double diameter, const QPointF& centre);
QRectF badgeLabelRect(const QString& text, double diameter, const QPointF& centre);
double badgeDiameter(double stroke);

} // namespace MarkupRenderer::detail
