#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <optional>

// Qt compares points and rectangles with a tolerance; records compare their coordinates
// exactly, so a change of any size is a change.
namespace ExactGeometry {

inline bool equal(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

inline bool equal(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

inline bool equal(const QList<QPointF>& a, const QList<QPointF>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const QPointF& p, const QPointF& q) { return equal(p, q); });
}

template <class T>
bool equal(const std::optional<T>& a, const std::optional<T>& b)
{
    return a.has_value() == b.has_value() && (!a || equal(*a, *b));
}

} // namespace ExactGeometry
