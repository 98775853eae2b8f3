#include "editor/markup_gesture.h"

#include "model/exact_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MarkupGesture {

namespace {

double unit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// A click with the text tool makes a box this wide; a magnifier's gap to its detail area.
constexpr double clickTextWidth = 0.3;
constexpr double lensGap = 0.03;

void finishText(Markup& mark)
{
    const QPointF p0 = mark.points.value(0), p1 = mark.points.value(1, p0);
    const double top = std::min(p0.y(), p1.y());
    const double right =
        std::abs(p0.x() - p1.x()) < 0.01 ? std::min(p0.x() + clickTextWidth, 1.0) : std::max(p0.x(), p1.x());
    mark.points = {QPointF(std::min(p0.x(), p1.x()), top), QPointF(right, top)};
}

bool finishLens(Markup& mark, const QSizeF& imageSize)
{
    const QPointF p0 = mark.points.value(0), p1 = mark.points.value(1, p0);
    const QRectF s(std::min(p0.x(), p1.x()), std::min(p0.y(), p1.y()), std::abs(p1.x() - p0.x()),
                   std::abs(p1.y() - p0.y()));
    if (s.width() <= 0.005 || s.height() <= 0.005)
        return false;
    mark.sourceRect = s;
    const double W = imageSize.width(), H = imageSize.height();
    const double w = std::min(std::max(2 * s.width(), 0.12), std::min(0.45, 0.6 * H / W));
    const double h = std::min(w * W / H, 0.6);
    const double x = s.right() + w + lensGap <= 1 ? s.right() + lensGap : std::max(s.left() - w - lensGap, 0.0);
    const double y = std::min(std::max(s.center().y() - h / 2, 0.0), 1 - h);
    mark.points = {QPointF(x, y), QPointF(x + w, y + h)};
    return true;
}

} // namespace

QString newText(MarkupTool tool, const QList<Markup>& marks, const QString& text)
{
    if (tool != MarkupTool::number)
        return text;
    const auto count =
        std::count_if(marks.begin(), marks.end(), [](const Markup& m) { return m.tool == MarkupTool::number; });
    return QString::number(count + 1);
}

Markup drawn(Markup pending, MarkupTool tool, QPointF point)
{
    if (tool == MarkupTool::pen)
        pending.points.append(point);
    else if (pending.points.size() >= 2)
        pending.points[1] = point;
    else
        pending.points.append(point);
    return pending;
}

std::optional<Markup> finished(Markup mark, MarkupTool tool, const QSizeF& imageSize)
{
    const bool always = tool == MarkupTool::text || tool == MarkupTool::number;
    const bool movedAway = !mark.points.isEmpty() && !ExactGeometry::equal(mark.points.last(), mark.points.first());
    if (!always && !movedAway)
        return std::nullopt;
    if (tool == MarkupTool::text)
        finishText(mark);
    else if (tool == MarkupTool::magnify && !finishLens(mark, imageSize))
        return std::nullopt;
    return mark;
}

Markup moved(Markup o, QPointF d)
{
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    if (!o.points.isEmpty()) {
        const auto [lx, hx] =
            std::minmax_element(o.points.begin(), o.points.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
        const auto [ly, hy] =
            std::minmax_element(o.points.begin(), o.points.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
        minX = lx->x(), maxX = hx->x(), minY = ly->y(), maxY = hy->y();
    }
    const double dx = std::min(std::max(d.x(), -minX), 1 - maxX);
    const double dy = std::min(std::max(d.y(), -minY), 1 - maxY);
    for (QPointF& p : o.points)
        p += QPointF(dx, dy);
    return o;
}

Markup movedSource(Markup o, QPointF d)
{
    if (!o.sourceRect)
        return o;
    const QRectF s = *o.sourceRect;
    const double x = std::min(std::max(s.x() + d.x(), 0.0), 1 - s.width());
    const double y = std::min(std::max(s.y() + d.y(), 0.0), 1 - s.height());
    o.sourceRect = QRectF(QPointF(x, y), s.size());
    return o;
}

Markup rotated(Markup o, QPointF c, QPointF p)
{
    o.rotation = std::fmod(std::atan2(p.y() - c.y(), p.x() - c.x()) * 180 / std::numbers::pi + 630, 360) - 180;
    return o;
}

double resizeScale(double x, const QRectF& b)
{
    const double w = x - b.left();
    const double s = b.width() >= 1 ? w / b.width() : w;
    if (std::isnan(s) || s >= 5)
        return 5;
    return s > 0.2 ? s : 0.2;
}

Markup resized(Markup o, double k, const QRectF& b, const QRectF& image, double imageWidth)
{
    if (o.points.isEmpty() || (o.tool == MarkupTool::magnify && o.points.size() < 2))
        return o;
    const QPointF p0 = o.points.first();
    switch (o.tool) {
    case MarkupTool::text:
        o.fontSize = std::max(8 / imageWidth, o.fontSize.value_or(4 * o.width) * k);
        o.points = {p0, QPointF(std::min(p0.x() + b.width() / image.width() * k, 1.0), p0.y())};
        return o;
    case MarkupTool::magnify: {
        const QPointF d = o.points[1] - p0;
        const double m = std::min({k, (1 - p0.x()) / std::max(d.x(), 0.001), (1 - p0.y()) / std::max(d.y(), 0.001)});
        o.points = {p0, p0 + d * m};
        return o;
    }
    case MarkupTool::number:
        o.width *= k;
        break;
    default:
        break;
    }
    for (QPointF& p : o.points) {
        const QPointF scaled = p0 + (p - p0) * k;
        p = QPointF(unit(scaled.x()), unit(scaled.y()));
    }
    return o;
}

} // namespace MarkupGesture
