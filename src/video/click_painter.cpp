#include "video/click_painter.h"

#include "model/click_timeline.h"
#include "video/stored_color.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ClickPainter {

QImage markerImage(ClickStyle style, const QString& color, double progress)
{
    QImage marker(markerSide, markerSide, QImage::Format_ARGB32_Premultiplied);
    if (marker.isNull())
        return {};
    marker.fill(Qt::transparent);

    const double fade = 1 - progress;
    const double radius = (1 - fade * fade) * 30 + 15; // fast at first, then slowing down
    const double centre = markerSide / 2.0;
    const QRectF circle(centre - radius, centre - radius, 2 * radius, 2 * radius);

    const QColor base = storedColor(color);
    QColor stroke = base;
    stroke.setAlphaF(float(std::clamp(fade, 0.0, 1.0)));
    QColor fill = base;
    fill.setAlphaF(float(std::clamp(0.55 * fade, 0.0, 1.0)));

    QPainter painter(&marker);
    painter.setRenderHint(QPainter::Antialiasing);
    if (style == ClickStyle::pulse) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
    } else {
        painter.setPen(QPen(stroke, 5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        if (style == ClickStyle::doubleRing)
            painter.drawEllipse(circle.adjusted(10, 10, -10, -10));
    }
    return marker;
}

double sizeFactor(double size)
{
    return std::isfinite(size) ? std::clamp(size, 0.5, 2.0) : 1.0;
}

double markerSize(QSizeF extent, double size)
{
    return std::max(std::min(extent.width(), extent.height()) * 0.1, 12.0) * sizeFactor(size);
}

void paint(QPainter& painter, const QRectF& extent, const QList<RecordedClick>& clicks, const ClickEffects& effects,
           double t)
{
    if (!effects.enabled)
        return;
    const auto active = ClickTimeline::activeClicks(clicks, t);
    if (active.empty())
        return;
    const double m = markerSize(extent.size(), effects.size);

    painter.save();
    painter.setClipRect(extent, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const RecordedClick& click : active) { // later clicks over earlier ones
        if (!std::isfinite(click.x) || !std::isfinite(click.y) || click.x < 0 || click.x > 1 || click.y < 0 ||
            click.y > 1)
            continue;
        const double age = (t - click.time) / ClickTimeline::effectDuration;
        if (!(age >= 0 && age < 1))
            continue;
        const QImage marker = markerImage(effects.style, effects.color, age);
        if (marker.isNull())
            continue;
        const double cx = extent.left() + click.x * extent.width();
        const double cy = extent.top() + click.y * extent.height();
        painter.drawImage(QRectF(cx - m / 2, cy - m / 2, m, m), marker);
    }
    painter.restore();
}

QImage draw(const QImage& image, const QList<RecordedClick>& clicks, const ClickEffects& effects, double t)
{
    if (!effects.enabled || image.isNull())
        return image;
    QImage result = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                   : QImage::Format_RGB32);
    if (result.isNull())
        return image;
    QPainter painter(&result);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(result.size())), clicks, effects, t);
    return result;
}

} // namespace ClickPainter
