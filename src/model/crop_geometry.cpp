#include "model/crop_geometry.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>

namespace CropGeometry {

namespace {

constexpr double handleReach = 10;
constexpr double edgeReach = 7;

constexpr std::array<Drag, 8> handleOrder = {
    Drag::topLeft,     Drag::top,    Drag::topRight,   Drag::right,
    Drag::bottomRight, Drag::bottom, Drag::bottomLeft, Drag::left,
};

// Clamps to the unit interval; NaN counts as 0.
double unit(double v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}

bool hasArea(const QRectF& r)
{
    return std::isfinite(r.width()) && std::isfinite(r.height()) && r.width() > 0 && r.height() > 0;
}

bool movesLeft(Drag d)
{
    return d == Drag::topLeft || d == Drag::bottomLeft || d == Drag::left;
}
bool movesRight(Drag d)
{
    return d == Drag::topRight || d == Drag::right || d == Drag::bottomRight;
}
bool movesTop(Drag d)
{
    return d == Drag::topLeft || d == Drag::top || d == Drag::topRight;
}
bool movesBottom(Drag d)
{
    return d == Drag::bottomRight || d == Drag::bottom || d == Drag::bottomLeft;
}

QRectF moved(const QRectF& r, QPointF d)
{
    const double dx = std::min(std::max(d.x(), -r.left()), 1 - r.right());
    const double dy = std::min(std::max(d.y(), -r.top()), 1 - r.bottom());
    return r.translated(dx, dy);
}

QRectF resized(Drag drag, const QRectF& r, QPointF d)
{
    double minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
    if (movesLeft(drag))
        minX = std::min(std::max(minX + d.x(), 0.0), maxX - minimumExtent);
    if (movesRight(drag))
        maxX = std::max(std::min(maxX + d.x(), 1.0), minX + minimumExtent);
    if (movesTop(drag))
        minY = std::min(std::max(minY + d.y(), 0.0), maxY - minimumExtent);
    if (movesBottom(drag))
        maxY = std::max(std::min(maxY + d.y(), 1.0), minY + minimumExtent);
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

QList<QPointF> handlePoints(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    const QPointF c = r.center();
    return {
        r.topLeft(),     {c.x(), r.top()},    r.topRight(),   {r.right(), c.y()},
        r.bottomRight(), {c.x(), r.bottom()}, r.bottomLeft(), {r.left(), c.y()},
    };
}

Drag dragKind(QPointF point, const QRectF& crop)
{
    const QRectF r = crop.normalized();
    const QList<QPointF> handles = handlePoints(r);
    for (qsizetype i = 0; i < handles.size(); ++i) {
        if (QLineF(point, handles[i]).length() <= handleReach)
            return handleOrder[size_t(i)];
    }
    if (r.left() <= point.x() && point.x() <= r.right()) {
        if (std::abs(point.y() - r.top()) <= edgeReach)
            return Drag::top;
        if (std::abs(point.y() - r.bottom()) <= edgeReach)
            return Drag::bottom;
    }
    if (r.top() <= point.y() && point.y() <= r.bottom()) {
        if (std::abs(point.x() - r.left()) <= edgeReach)
            return Drag::left;
        if (std::abs(point.x() - r.right()) <= edgeReach)
            return Drag::right;
    }
    return r.contains(point) ? Drag::move : Drag::draw;
}

ImageMapping imageRect(const QRectF& shown, const QRectF& view)
{
    const QRectF a = hasArea(shown.normalized()) ? shown.normalized() : fullImage;
    const QRectF b = view.normalized();
    const double sx = b.width() / a.width();
    const double sy = b.height() / a.height();
    return {b.left() - sx * a.left(), b.top() - sy * a.top(), sx, sy};
}

QRectF apply(Drag drag, const QRectF& from, QPointF start, QPointF to)
{
    if (!std::isfinite(start.x()) || !std::isfinite(start.y()))
        return from;
    const QPointF c(unit(to.x()), unit(to.y()));
    if (drag == Drag::draw) {
        return {std::min(start.x(), c.x()), std::min(start.y(), c.y()), std::abs(c.x() - start.x()),
                std::abs(c.y() - start.y())};
    }
    const QRectF r = from.normalized();
    const QPointF d = c - start;
    if (drag == Drag::move)
        return moved(r, d);
    return resized(drag, r, d);
}

} // namespace CropGeometry
