#include "capture/capture_area.h"

namespace CaptureArea {

QRectF onScreen(const CaptureSource& source, const std::optional<QRectF>& windowFrame)
{
    if (!source.isWindow()) {
        const double scale = source.filter ? source.filter->pointPixelScale : source.region.scale;
        const QPointF origin = source.filter ? QPointF(source.filter->display.frame.topLeft()) : QPointF();
        const QRectF& r = source.region.rect;
        return QRectF(origin + r.topLeft() * scale, r.size() * scale);
    }
    if (!windowFrame)
        return {};
    const QRectF c = source.windowCrop.value_or(QRectF(0, 0, 1, 1));
    const QRectF& f = *windowFrame;
    return QRectF(f.left() + f.width() * c.left(), f.top() + f.height() * c.top(), c.width() * f.width(),
                  f.height() * c.height());
}

} // namespace CaptureArea
