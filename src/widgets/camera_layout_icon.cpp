#include "widgets/camera_layout_icon.h"

#include "model/capture_geometry.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap rendered(CameraLayout layout, const QColor& ink, int scale)
{
    QPixmap pixmap(CameraLayoutIcon::width * scale, CameraLayoutIcon::height * scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QRectF canvas(1, 1, CameraLayoutIcon::width - 2, CameraLayoutIcon::height - 2);
    const CaptureGeometry::LayoutFrames frames = CaptureGeometry::layoutFrames(layout, 3, canvas.size(), 0.4);
    QColor faint = ink;
    faint.setAlphaF(ink.alphaF() * 0.35);
    const auto place = [&](const QRectF& r) { return r.translated(canvas.topLeft()).adjusted(0.5, 0.5, -0.5, -0.5); };
    const auto drawScreen = [&] {
        if (frames.screen)
            p.fillRect(place(*frames.screen), faint);
    };
    const auto drawCamera = [&] {
        if (frames.camera)
            p.fillRect(place(*frames.camera), ink);
    };
    // The small picture lies on top, as in the recording.
    if (layout == CameraLayout::screenPip) {
        drawCamera();
        // A gap around the small screen keeps it apart from the camera under it.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(place(*frames.screen).adjusted(-1, -1, 1, 1), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawScreen();
    } else {
        drawScreen();
        drawCamera();
    }
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(canvas, 1.5, 1.5);
    p.end();
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

} // namespace

namespace CameraLayoutIcon {

QIcon icon(CameraLayout layout, const QColor& ink)
{
    QIcon icon;
    icon.addPixmap(rendered(layout, ink, 1));
    icon.addPixmap(rendered(layout, ink, 2));
    return icon;
}

} // namespace CameraLayoutIcon
