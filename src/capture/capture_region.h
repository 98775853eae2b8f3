#pragma once

#include <QRectF>
#include <cstdint>

// A rectangle dragged on one screen. The rectangle is in points relative to the
// display's top-left corner (y grows downward); scale converts points to pixels.
struct CaptureRegion {
    std::uint32_t displayID = 0;
    QRectF rect;
    double scale = 1.0;

    // The same rectangle in device pixels of that display.
    QRectF pixelRect() const;

    friend bool operator==(const CaptureRegion&, const CaptureRegion&) = default;
};
