#pragma once

#include "platform/shareable_content.h"

// What a capture takes in: one window, or one display without Kelvoran's own windows
// (except those it may show). Made once when a source is resolved, never changed after.
struct ContentFilter {
    enum class Kind { window, display };

    Kind kind = Kind::display;
    ShareableWindow window;   // a window filter's window
    ShareableDisplay display; // a display filter's display
    QList<RunningApplication> excludedApplications;
    QList<ShareableWindow> exceptedWindows;
    QRectF contentRect; // the window's or the display's extent, in points
    double pointPixelScale = 1.0;
};
