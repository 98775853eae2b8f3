#include "video/layer_transform.h"

#include "model/video_framing.h"

#include <algorithm>
#include <cmath>

namespace {

bool isFinite(double v)
{
    return std::isfinite(v);
}

bool usable(const QRectF& r)
{
    return isFinite(r.x()) && isFinite(r.y()) && isFinite(r.width()) && isFinite(r.height()) && r.width() > 0 && r.height() > 0;
}

bool usable(const QTransform& t)
{
    const double values[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    return std::all_of(std::begin(values), std::end(values), isFinite) && t.isInvertible();
}

// A value a rounding error away from a whole number is that number, so an edge that lies
// on an even pixel is not pushed out to the next one.
double snapped(double v)
{
    const double whole = std::round(v);
    return std::abs(v - whole) < 1e-9 ? whole : v;
}

} // namespace

std::optional<LayerTransform> VideoComposer::layerTransform(const QTransform& preferred, bool mirror,
                                                            const VideoFraming& framing, QSizeF naturalSize,
                                                            const QRectF& target)
{
    const QRectF picture(QPointF(0, 0), naturalSize);
    if (!usable(picture) || !usable(target) || !usable(preferred))
        return std::nullopt;

    const QRectF oriented = preferred.mapRect(picture);
    if (!usable(oriented))
        return std::nullopt;
    const double rx = target.width() / oriented.width();
    const double ry = target.height() / oriented.height();
    const double base = framing.fill ? std::max(rx, ry) : std::min(rx, ry);
    const double zoom = isFinite(framing.zoom) ? std::clamp(framing.zoom, 1.0, 4.0) : 1.0;
    const double pw = oriented.width() * base * zoom;
    const double ph = oriented.height() * base * zoom;
    const double ox = isFinite(framing.x) ? std::clamp(framing.x, -1.0, 1.0) : 0.0;
    const double oy = isFinite(framing.y) ? std::clamp(framing.y, -1.0, 1.0) : 0.0;
    const double ex = std::max(pw - target.width(), 0.0);
    const double ey = std::max(ph - target.height(), 0.0);
    const QRectF placed(target.center().x() - pw / 2 - ex * ox / 2, target.center().y() - ph / 2 - ey * oy / 2, pw, ph);

    // Orientation, then to the origin, then to the placed size, then mirrored within it,
    // then to its place. Qt's product applies the left factor first.
    QTransform toPlace = preferred * QTransform::fromTranslate(-oriented.x(), -oriented.y())
                         * QTransform::fromScale(pw / oriented.width(), ph / oriented.height());
    if (mirror)
        toPlace *= QTransform(-1, 0, 0, 1, pw, 0);
    toPlace *= QTransform::fromTranslate(placed.x(), placed.y());

    // The part of the picture inside the rectangle, grown outwards to even pixels.
    const QRectF inside = toPlace.inverted().mapRect(target).intersected(picture);
    if (inside.isEmpty())
        return std::nullopt;
    const double x0 = 2 * std::floor(snapped(inside.left()) / 2);
    const double y0 = 2 * std::floor(snapped(inside.top()) / 2);
    const double x1 = 2 * std::ceil(snapped(inside.right()) / 2);
    const double y1 = 2 * std::ceil(snapped(inside.bottom()) / 2);
    const QRectF crop = QRectF(x0, y0, x1 - x0, y1 - y0).intersected(picture);

    // The even crop may reach a little past the rectangle: squeeze it onto the covered part.
    const QRectF shown = toPlace.mapRect(crop);
    const QRectF covered = toPlace.mapRect(picture).intersected(target);
    if (!usable(shown) || !usable(covered))
        return std::nullopt;
    const QTransform transform = toPlace * QTransform::fromTranslate(-shown.x(), -shown.y())
                                 * QTransform::fromScale(covered.width() / shown.width(), covered.height() / shown.height())
                                 * QTransform::fromTranslate(covered.x(), covered.y());
    return LayerTransform{transform, crop};
}
