#pragma once

#include "model/zoom_marker.h"
#include "video/composition_instruction.h"
#include "video/layer_transform.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

namespace FramePlacement {

// The zoom of the frame at source time `t`: the last marker in the list that covers t, its
// focus brought toward the centre without uncovering any edge. Identity when none applies.
QTransform zoom(const QList<ZoomMarker>& zooms, double t, QSizeF frame);

// Where `layer`'s picture of `extent` pixels lands in the output frame under `zoom`. A reader
// that knows this can hand the compositor the crop already scaled to targetRect(), ready to blit.
LayerTransform layer(const VideoLayerInstruction& layer, QSizeF extent, const QTransform& zoom);

// Only scaling (not mirrored) and moving: the picture can be scaled once and copied.
bool isScaleAndTranslate(const LayerTransform& placement);

// The output pixels the crop covers, rounded to whole pixels.
QRect targetRect(const LayerTransform& placement);

} // namespace FramePlacement
