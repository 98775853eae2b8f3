#include "video-editor/video_surface.h"

#include "model/capture_geometry.h"

#include <QPainter>

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

QColor VideoSurface::groundColor()
{
    return QColor::fromRgbF(0.055f, 0.065f, 0.09f);
}

void VideoSurface::setCanvasSize(QSizeF canvas)
{
    if (canvas_ == canvas)
        return;
    canvas_ = canvas;
    update();
}

void VideoSurface::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

QRectF VideoSurface::videoRect() const
{
    // Before the canvas is known, the frame's own shape.
    const QSizeF shape = canvas_.isEmpty() ? QSizeF(picture_.size()) : canvas_;
    return CaptureGeometry::fittedRect(shape, QRectF(rect()));
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), groundColor());
    if (picture_.isNull())
        return;
    // The whole composed frame is scaled, captions and all, so the preview looks like the export.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(videoRect(), picture_);
}
