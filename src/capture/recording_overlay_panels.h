#pragma once

#include <QRectF>
#include <QSizeF>

// The two floating windows of a recording overlay, as its controller drives them. Rectangles
// are global screen points (top-left origin, y down).
class RecordingOverlayPanels {
public:
    virtual ~RecordingOverlayPanels() = default;

    // The boundary window covers `frame`; it takes the mouse only when `acceptsMouse`.
    virtual void showBoundary(const QRectF& frame, bool acceptsMouse) = 0;
    virtual void hideBoundary() = 0;

    virtual QRectF controlsFrame() const = 0;
    // The size the controls' content asks for; empty when it has none yet.
    virtual QSizeF controlsFittingSize() const = 0;
    virtual void setControlsFrame(const QRectF& frame) = 0;
    virtual void raiseControls() = 0;
    // Whole-display recordings: the controls leave the screen while the video runs when no
    // other display can hold them.
    virtual void setControlsHidden(bool hidden) = 0;

    virtual void close() = 0;
};
