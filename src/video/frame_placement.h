#pragma once

#include "model/zoom_marker.h"
#include "video/composition_instruction.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

// Where one layer's picture lands in an output frame, zoom included. A reader that knows
// this can hand the compositor the crop already scaled to `targetRect()`, ready to blit.
struct LayerPlacement {
    QRectF crop;          // the part of the source picture shown, in its pixels
    QTransform transform; // source pixels to output pixels

    // Only scaling (not mirrored) and moving: the picture can be scaled once and blitted.
    bool isScaleAndTranslate() const;
    // The output pixels the crop covers, rounded to whole pixels.
    QRect targetRect() const;
};

namespace FramePlacement {

// The zoom of the frame at source time `t`: the last marker in the list that covers t, its
// focus brought toward the centre without uncovering any edge. Identity when none applies.
QTransform zoom(const QList<ZoomMarker>& zooms, double t, QSizeF frame);

// The placement of `layer` for a source picture of `extent` pixels under `zoom`.
LayerPlacement layer(const VideoLayerInstruction& layer, QSizeF extent, const QTransform& zoom);

} // namespace FramePlacement
