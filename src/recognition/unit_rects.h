#pragma once

#include <QRectF>

#include <algorithm>
#include <cmath>

// Small tests on rectangles given as fractions of a picture.
namespace UnitRects {

inline double area(const QRectF& r)
{
    return r.width() * r.height();
}

// The area two rectangles share; 0 when they only touch or lie apart.
inline double overlapArea(const QRectF& a, const QRectF& b)
{
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return w > 0 && h > 0 ? w * h : 0;
}

inline bool overlaps(const QRectF& a, const QRectF& b)
{
    return overlapArea(a, b) > 0;
}

// `inner` within `outer`, shared edges and equality included.
inline bool within(const QRectF& inner, const QRectF& outer)
{
    const QRectF i = inner.normalized();
    const QRectF o = outer.normalized();
    return i.left() >= o.left() && i.right() <= o.right() && i.top() >= o.top() && i.bottom() <= o.bottom();
}

// The rectangle two corners span, whichever way round they are given.
inline QRectF spanned(const QPointF& a, const QPointF& b)
{
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y())};
}

} // namespace UnitRects
