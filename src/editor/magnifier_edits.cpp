#include "editor/magnifier_edits.h"

#include "model/markup_style.h"

#include <algorithm>
#include <cmath>

namespace MagnifierEdits {

namespace {

// The new origin on one axis for a side resized about its centre, inside 0…1.
double centredOrigin(double origin, double oldSide, double newSide)
{
    const double centre = origin + oldSide / 2;
    return std::max(std::min(centre - newSide / 2, 1 - newSide), 0.0);
}

} // namespace

QString borderColor(const Markup& mark)
{
    if (mark.style && mark.style->magnifierBorderColor)
        return *mark.style->magnifierBorderColor;
    return mark.color;
}

Markup withBorderColor(Markup mark, const QString& hex)
{
    MarkupStyle style = mark.style.value_or(MarkupStyle());
    style.magnifierBorderColor = hex;
    mark.style = style;
    return mark;
}

double detailWidth(const Markup& mark)
{
    return mark.sourceRect ? mark.sourceRect->width() : defaultDetailSide;
}

double detailHeight(const Markup& mark)
{
    return mark.sourceRect ? mark.sourceRect->height() : defaultDetailSide;
}

std::optional<Markup> withDetailWidth(Markup mark, double width)
{
    if (!mark.sourceRect)
        return std::nullopt;
    const QRectF old = *mark.sourceRect;
    mark.sourceRect = QRectF(centredOrigin(old.x(), old.width(), width), old.y(), width, old.height());
    return mark;
}

std::optional<Markup> withDetailHeight(Markup mark, double height)
{
    if (!mark.sourceRect)
        return std::nullopt;
    const QRectF old = *mark.sourceRect;
    mark.sourceRect = QRectF(old.x(), centredOrigin(old.y(), old.height(), height), old.width(), height);
    return mark;
}

double circleSize(const Markup& mark)
{
    if (mark.points.isEmpty())
        return 0;
    return std::abs(mark.points.constLast().x() - mark.points.constFirst().x());
}

std::optional<Markup> withCircleSize(Markup mark, double size)
{
    if (mark.points.size() < 2)
        return std::nullopt;
    const QPointF c = mark.points[0];
    const QPointF d = mark.points[1];
    const double dx = std::abs(d.x() - c.x());
    const double dy = std::abs(d.y() - c.y());
    // A flat box would divide by nothing; a sliver stands in for it.
    const double gx = std::max(dx, 0.001);
    const double gy = std::max(dy, 0.001);
    const double used = std::min({size, 1 - c.x(), (1 - c.y()) * gx / gy});
    mark.points[1] = QPointF(c.x() + used, c.y() + dy * used / gx);
    return mark;
}

} // namespace MagnifierEdits
