#include "guides/guide_marker_style.h"

#include "model/json_codec.h"

#include <algorithm>

QPointF GuideMarkerStyle::labelPoint(const QPointF& click, const QSizeF& imageSize) const
{
    // 95 by 65 pixels at scale 1, as fractions of the image, at most about a quarter of it.
    double dx = 95 * scale, dy = 65 * scale;
    if (imageSize.width() >= 1)
        dx /= imageSize.width();
    if (imageSize.height() >= 1)
        dy /= imageSize.height();
    dx = std::min(dx, 0.24);
    dy = std::min(dy, 0.24);
    const double x = click.x() > 0.5 ? click.x() - dx : click.x() + dx;
    const double y = click.y() > 0.5 ? click.y() - dy : click.y() + dy;
    return {std::clamp(x, 0.05, 0.95), std::clamp(y, 0.05, 0.95)};
}

double GuideMarkerStyle::strokeWidth(double imageWidth) const
{
    // A hand-edited scale outside the editor's range moves the badge but keeps the line sane.
    const double clamped = std::clamp(scale, 0.7, 1.6);
    return 3.5 * clamped / (imageWidth >= 1 ? imageWidth : 1.0);
}

QJsonObject GuideMarkerStyle::toJson() const
{
    JsonWriter w;
    w.put("color", color);
    w.put("design", design);
    w.put("scale", scale);
    return w.object();
}

GuideMarkerStyle GuideMarkerStyle::fromJson(const JsonReader& r)
{
    GuideMarkerStyle s;
    s.color = r.required<QString>("color");
    s.design = r.required<QString>("design");
    s.scale = r.required<double>("scale");
    return s;
}
