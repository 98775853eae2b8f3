#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

// The crop tool's math. The stored crop is normalised to the image (0...1 on each axis, y
// growing downward from the image's top edge); the hit test and the handles work in view
// coordinates of the flipped canvas, where y grows downward as well. "Top" is always the
// minimum-y side.
namespace CropGeometry {

// What a press on the canvas does. The numbering is part of the type.
enum class Drag {
    draw,
    move,
    topLeft,
    top,
    topRight,
    right,
    bottomRight,
    bottom,
    bottomLeft,
    left,
};

// The crop that shows the whole image.
inline constexpr QRectF fullImage{0.0, 0.0, 1.0, 1.0};

// Smallest width and height a resize leaves, as a fraction of the image.
inline constexpr double minimumExtent = 0.011;

// How the shown part of the image maps onto the view: a point p of the image lands at
// (offsetX + scaleX * p.x, offsetY + scaleY * p.y).
struct ImageMapping {
    double offsetX = 0;
    double offsetY = 0;
    double scaleX = 1;
    double scaleY = 1;

    friend bool operator==(const ImageMapping&, const ImageMapping&) = default;
};

// The eight handles, in the order of the handle cases topLeft ... left.
QList<QPointF> handlePoints(const QRectF& rect);

// What a press at `point` does to `crop`; both in view coordinates.
Drag dragKind(QPointF point, const QRectF& crop);

// Maps `shown` (normalised image units) onto `view`. A shown rectangle without area maps
// as the full image, so a degenerate crop never yields an infinite scale.
ImageMapping imageRect(const QRectF& shown, const QRectF& view);

// The crop after dragging from `start` to `to`, given the crop `from` at the press; all
// normalised. A press point that is not a finite point changes nothing.
QRectF apply(Drag drag, const QRectF& from, QPointF start, QPointF to);

} // namespace CropGeometry
