#pragma once

#include "model/markup.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Where the editor's canvas places the picture and how its points map to the image. View
// coordinates have their origin at the top left, like the image's normalized ones.
namespace CanvasGeometry {

// The room kept free around the picture: left and right, top and bottom.
inline constexpr double insetX = 28;
inline constexpr double insetY = 36;

// The normalized part of the image that is shown: all of it while cropping or without a crop.
QRectF visibleCrop(bool cropping, const std::optional<QRectF>& crop);
// Where the shown part lies in a view of `bounds`, the image being `imageSize` big.
QRectF fittedRect(const QSizeF& imageSize, const QRectF& visible, const QRectF& bounds);
// Where the whole image would lie, reaching past the fitted rectangle when a crop is shown.
QRectF imageRect(const QRectF& visible, const QRectF& fitted);
// A normalized rectangle in view coordinates.
QRectF viewRect(const QRectF& normalized, const QRectF& image);
// A view point as a normalized point, clamped into the image; NaN becomes 0.
QPointF normalizedPoint(QPointF p, const QRectF& image);

// `p` turned back about `centre` by `rotation` degrees (clockwise on screen), so it can be
// tested against the unrotated bounds of a turned markup.
QPointF turnedBack(QPointF p, QPointF centre, std::optional<double> rotation);

// Hit tests of the selected markup, `bounds` its unrotated bounds in the view.
bool onResizeHandle(const Markup& mark, const QRectF& bounds, QPointF p);
bool onRotationKnob(const Markup& mark, const QRectF& bounds, QPointF p);
// A selected magnifier's detail area; `p` is the pressed point itself, not turned back.
bool onDetailArea(const Markup& mark, const QRectF& bounds, const QRectF& image, QPointF p);
// The last markup whose bounds, grown by 6, hold `p` turned back by its rotation.
std::optional<Markup> markupUnder(const QList<Markup>& marks, const QRectF& image, QPointF p);

} // namespace CanvasGeometry
