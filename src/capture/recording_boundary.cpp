#include "capture/recording_boundary.h"

#include "capture/recording_overlay.h"
#include "model/capture_geometry.h"

#include <cmath>

QRectF RecordingBoundary::frameRect() const
{
    if (!overlay_)
        return {};
    const CaptureSource& source = overlay_->source();
    if (source.isWindow()) {
        // While framing the window sits 8 points in from the window's edges.
        const QRectF crop = overlay_->cropRect();
        return overlay_->preparing() ? crop.translated(-8, -8) : crop;
    }
    if (overlay_->preparing())
        return source.region.rect;
    return {};
}

bool RecordingBoundary::resizable() const
{
    return overlay_ && (!overlay_->source().isWindow() || !overlay_->fitWindow());
}

void RecordingBoundary::press(QPointF at)
{
    if (!overlay_ || !overlay_->preparing())
        return;
    anchor_ = at;
    initialRect_ = overlay_->currentRect();
    const QRectF r = frameRect();
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
    for (int i = 0; i < 4; ++i) {
        if (std::abs(at.x() - corners[i].x()) < cornerReach && std::abs(at.y() - corners[i].y()) < cornerReach) {
            corner_ = i;
            dragging_ = true;
            return;
        }
    }
    corner_.reset();
    dragging_ = r.contains(at);
}

void RecordingBoundary::drag(QPointF at)
{
    if (!overlay_ || !overlay_->preparing() || !dragging_)
        return;
    const QPointF delta = at - anchor_;
    const QRectF bounds = overlay_->dragBounds();
    QRectF next;
    if (!corner_) {
        next = CaptureGeometry::movedRect(initialRect_, delta, bounds);
    } else {
        std::optional<double> aspect = overlay_->format().aspectRatio();
        if (!aspect && overlay_->source().isWindow() && initialRect_.height() > 0)
            aspect = initialRect_.width() / initialRect_.height();
        next = CaptureGeometry::resizedRect(initialRect_, *corner_, delta, aspect, bounds);
    }
    overlay_->setFrameRect(next);
}
