#pragma once

#include "capture/capture_source.h"

#include <QRectF>

#include <optional>

// Where a capture source's area lies on screen, for whatever follows the pointer or the
// keyboard into it.
namespace CaptureArea {

// The area in global pixels with a top-left origin: a display or region source's rectangle
// placed on its display; for a window source, `windowFrame` (the window's current frame) cut
// by the source's crop, or an empty rectangle when the frame is unknown.
QRectF onScreen(const CaptureSource& source, const std::optional<QRectF>& windowFrame);

} // namespace CaptureArea
