#include "capture/recording_layout_preview.h"

#include "model/capture_geometry.h"

QList<RecordingLayoutPreview::Area> RecordingLayoutPreview::areas(QSizeF size) const
{
    const CaptureGeometry::LayoutFrames frames = CaptureGeometry::layoutFrames(layout, corner, size, fraction);
    QList<Area> result;
    if (frames.screen)
        result.append({Area::screen, *frames.screen});
    if (frames.camera) {
        const Area camera{Area::camera, *frames.camera};
        if (layout == CameraLayout::screenPip)
            result.prepend(camera);
        else
            result.append(camera);
    }
    return result;
}

QRectF RecordingLayoutPreview::pictureRect(const QRectF& cameraArea) const
{
    if (!image || image->isNull())
        return cameraArea;
    return CaptureGeometry::fittedRect(QSizeF(image->size()), cameraArea);
}
