#pragma once

#include "model/camera_layout.h"

#include <QImage>
#include <QList>
#include <QRectF>

#include <optional>

// A thumbnail of how screen and camera share the recording canvas for one camera layout,
// with the live camera picture in the camera's place.
struct RecordingLayoutPreview {
    std::optional<QImage> image; // the latest camera picture; absent while the camera starts
    CameraLayout layout = CameraLayout::screen;
    int corner = 3;         // corner of the small picture, as CaptureGeometry numbers them
    double fraction = 0.28; // width of the small picture as a fraction of the canvas
    // No picture will come (the camera could not be opened): its place is left dark and the
    // reason is told beside the preview, not "Camera starting…".
    bool cameraUnavailable = false;

    struct Area {
        enum Kind { screen, camera };
        Kind kind;
        QRectF rect;
        friend bool operator==(const Area&, const Area&) = default;
    };
    // The areas shown on a canvas of `size`, bottom first. In screenPip the full camera lies
    // under the small screen; in the others the camera lies on top.
    QList<Area> areas(QSizeF size) const;

    // Where the camera picture goes inside the camera area: fitted with its aspect kept.
    QRectF pictureRect(const QRectF& cameraArea) const;
};
