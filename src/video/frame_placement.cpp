#include "video/frame_placement.h"

#include <algorithm>
#include <cmath>

namespace FramePlacement {

QTransform zoom(const QList<ZoomMarker>& zooms, double t, QSizeF frame)
{
    const auto marker = std::find_if(zooms.crbegin(), zooms.crend(),
                                     [t](const ZoomMarker& z) { return z.start <= t && t < z.end; });
    if (marker == zooms.crend())
        return {};
    const double s = marker->zoomFactor(t);
    const auto focus = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.5; };
    const double fx = focus(marker->x);
    const double fy = focus(marker->y);
    const double W = frame.width();
    const double H = frame.height();
    const double tx = std::min(0.0, std::max((1 - s) * W, W / 2 - s * fx * W));
    // Measured from the bottom edge, then turned into a top-left offset.
    const double ty = std::min(0.0, std::max((1 - s) * H, H / 2 - s * (1 - fy) * H));
    return QTransform(s, 0, 0, s, tx, (1 - s) * H - ty);
}

LayerTransform layer(const VideoLayerInstruction& layer, QSizeF extent, const QTransform& zoom)
{
    const QRectF whole(QPointF(0, 0), extent);
    LayerTransform placement;
    placement.crop = layer.cropRectangle ? layer.cropRectangle->intersected(whole) : whole;
    placement.transform = layer.transform * zoom;
    return placement;
}

bool isScaleAndTranslate(const LayerTransform& placement)
{
    const QTransform& t = placement.transform;
    return t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
}

QRect targetRect(const LayerTransform& placement)
{
    const QRectF r = placement.transform.mapRect(placement.crop);
    const QPoint topLeft(qRound(r.left()), qRound(r.top()));
    const QPoint bottomRight(qRound(r.right()), qRound(r.bottom()));
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

} // namespace FramePlacement
