#include "editor/canvas_geometry.h"

#include "model/capture_geometry.h"
#include "model/crop_geometry.h"
#include "rendering/markup_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CanvasGeometry {

namespace {

constexpr double handleReach = 12;
constexpr double knobDistance = 20;
constexpr double markupSlop = 6;

double clampedUnit(double v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

QRectF visibleCrop(bool cropping, const std::optional<QRectF>& crop)
{
    if (cropping || !crop)
        return CropGeometry::fullImage;
    return *crop;
}

QRectF fittedRect(const QSizeF& imageSize, const QRectF& visible, const QRectF& bounds)
{
    const QSizeF shown(imageSize.width() * visible.width(), imageSize.height() * visible.height());
    const QRectF area = bounds.adjusted(insetX, insetY, -insetX, -insetY);
    // A view smaller than its insets has no room for the picture at all.
    if (!(area.width() >= 0 && area.height() >= 0))
        return QRectF(bounds.center(), QSizeF(0, 0));
    return CaptureGeometry::fittedRect(shown, area);
}

QRectF imageRect(const QRectF& visible, const QRectF& fitted)
{
    const CropGeometry::ImageMapping m = CropGeometry::imageRect(visible, fitted);
    return QRectF(m.offsetX, m.offsetY, m.scaleX, m.scaleY);
}

QRectF viewRect(const QRectF& r, const QRectF& image)
{
    return QRectF(image.left() + r.left() * image.width(), image.top() + r.top() * image.height(),
                  r.width() * image.width(), r.height() * image.height());
}

QPointF normalizedPoint(QPointF p, const QRectF& image)
{
    return QPointF(clampedUnit((p.x() - image.left()) / image.width()),
                   clampedUnit((p.y() - image.top()) / image.height()));
}

QPointF turnedBack(QPointF p, QPointF c, std::optional<double> rotation)
{
    const double phi = -rotation.value_or(0.0) * std::numbers::pi / 180;
    const double dx = p.x() - c.x(), dy = p.y() - c.y();
    return QPointF(c.x() + std::cos(phi) * dx - std::sin(phi) * dy, c.y() + std::sin(phi) * dx + std::cos(phi) * dy);
}

bool onResizeHandle(const Markup& mark, const QRectF& b, QPointF p)
{
    const QPointF q = turnedBack(p, b.center(), mark.rotation);
    return std::hypot(q.x() - b.right(), q.y() - b.bottom()) < handleReach;
}

bool onRotationKnob(const Markup& mark, const QRectF& b, QPointF p)
{
    if (mark.tool != MarkupTool::text)
        return false;
    const QPointF q = turnedBack(p, b.center(), mark.rotation);
    return std::hypot(q.x() - b.center().x(), q.y() - (b.top() - knobDistance)) < handleReach;
}

bool onDetailArea(const Markup& mark, const QRectF& b, const QRectF& image, QPointF p)
{
    if (mark.tool != MarkupTool::magnify || !mark.sourceRect)
        return false;
    const double zoom = mark.style && mark.style->magnification ? *mark.style->magnification : 2.0;
    const QRectF detail = MarkupRenderer::magnifierRect(*mark.sourceRect, b.size(), image.size(), zoom);
    return viewRect(detail, image).contains(p) && !b.contains(p);
}

std::optional<Markup> markupUnder(const QList<Markup>& marks, const QRectF& image, QPointF p)
{
    for (auto it = marks.crbegin(); it != marks.crend(); ++it) {
        const QRectF b = MarkupRenderer::bounds(*it, image);
        const QPointF q = turnedBack(p, b.center(), it->rotation);
        if (b.adjusted(-markupSlop, -markupSlop, markupSlop, markupSlop).contains(q))
            return *it;
    }
    return std::nullopt;
}

} // namespace CanvasGeometry
