#pragma once

#include <QPointF>
#include <QSizeF>

#include <algorithm>

namespace CanvasInput {

// A pointer position in a layer of `size` as a fraction of that size, origin at the top-left
// corner. Sides shorter than 1 count as 1, so an empty layer never divides by zero. Not
// clamped: a drag past the edge reports values below 0 or above 1.
inline QPointF normalized(const QPointF& point, const QSizeF& size)
{
    return {point.x() / std::max<qreal>(size.width(), 1), point.y() / std::max<qreal>(size.height(), 1)};
}

} // namespace CanvasInput
