#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class CameraLayout;

// Rectangle math shared by the capture side (recording region and frame, region selector,
// fitting an image into a view) and the video side (where the screen and camera pictures
// sit on the canvas). Rectangles are read in standard form: a negative width or height
// counts as its absolute value with the origin moved to the other side.
//
// Unless a function says otherwise its arguments are all in one space and so is its
// result. Screens on X11 have a top-left origin with y growing downward, and so do the
// video canvas, the recording-frame view and normalised rectangles. Corners are numbered
// for that orientation: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right (bit 0 set
// means the right side, 2 or more the bottom side).
//
// An aspect is width / height; one that is absent, not finite or not greater than 0 means
// no constraint.
namespace CaptureGeometry {

// Smallest frame side a corner resize makes while there is room for it.
inline constexpr double minimumFrameSide = 32;

// A region of `pixels` at the display's backing `scale`, centred on `around` and moved
// inside `screen`. Absent when the size is not finite or below 16 pixels a side, the scale
// is not finite and positive, or the region does not fit on the screen; callers then keep
// their current frame.
std::optional<QRectF> centeredRegion(QSizeF pixels, double scale, const QRectF& around, const QRectF& screen);

// `rect` moved by `delta` and kept inside `bounds`; the size stays. When the rectangle is
// larger than the bounds the maximum edge wins. A delta that is not finite does not move.
QRectF movedRect(const QRectF& rect, QPointF delta, const QRectF& bounds);

// `rect` after dragging its `corner` by `delta`; the opposite corner stays put. The size is
// kept at least 32 a side and held to the room the bounds leave (the room wins over the
// minimum), and to the aspect when there is one. A delta that is not finite does not move.
QRectF resizedRect(const QRectF& rect, int corner, QPointF delta, std::optional<double> aspect, const QRectF& bounds);

// Where the screen and camera pictures sit on the canvas; an absent one is not shown.
struct LayoutFrames {
    std::optional<QRectF> screen;
    std::optional<QRectF> camera;

    // Exact, not within Qt's tolerance.
    friend bool operator==(const LayoutFrames& a, const LayoutFrames& b);
};

// The pictures of `layout` on `canvas`; the small picture of pip and screenPip sits in
// `corner` with the width fraction `cameraSize`, as pipRect places it. A canvas that is not
// finite counts as empty.
LayoutFrames layoutFrames(CameraLayout layout, int corner, QSizeF canvas, double cameraSize);

// The corner rectangle of the small picture (4:3) on `canvas`; `size` is its width as a
// fraction of the canvas width, 0.15...0.9 (0.35 when not finite).
QRectF pipRect(int corner, QSizeF canvas, double size);

// A frame of `aspect` shrunk by `scale` (0.1...1; NaN counts as 0.1) and centred on `focus`
// (fractions across the bounds, 0.5 when not finite), kept inside `bounds`. The zero
// rectangle for bounds without area.
QRectF framingRect(const QRectF& bounds, std::optional<double> aspect, QPointF focus = {0.5, 0.5}, double scale = 1);

// The largest rectangle of `aspect` centred in `rect`; `rect` itself when the aspect has no
// finite positive width and height.
QRectF fittedRect(QSizeF aspect, const QRectF& rect);

// `rect` as fractions of `bounds`, with the bounds' origin; the zero rectangle for bounds
// without area.
QRectF normalizedRect(const QRectF& rect, const QRectF& bounds);

// The part of `rect` on the display, relative to the display's top-left corner. Both
// arguments are in global screen coordinates (X11: top-left origin, y downward) and so is
// the display frame; the result has its origin at the display's top-left corner, y
// downward, as frame cropping expects. The zero rectangle when they do not meet.
QRectF displayRect(const QRectF& rect, const QRectF& display);

// The rubber band from `anchor` to `pointer`, the pointer kept inside `bounds`. With an
// aspect the band gives up length on one axis to match it; the result is not clamped
// again. An aspect of 0 or below (or not finite) is no ratio at all, as everywhere here: no
// caller passes one, and applying it would collapse the band to a line. A pointer
// coordinate that is NaN stays level with the anchor.
QRectF dragRect(QPointF anchor, QPointF pointer, std::optional<double> aspect, const QRectF& bounds);

} // namespace CaptureGeometry
