#pragma once

#include "app/capture_backend.h"
#include "capture/scroll_stitcher_image.h"

#include <QImage>

// A scrolling screenshot while it runs: where it captures, what is stitched so far and the
// frame the next one is matched against. All three exist together or not at all.
struct ScrollingScreenshot {
    CaptureTargetRef source;
    ScrollStitcher::StitchedImage image;
    QImage lastFrame;
};
