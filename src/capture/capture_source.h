#pragma once

#include "capture/capture_region.h"
#include "capture/content_filter.h"
#include "model/capture_format.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <optional>

// A resolved capture target. A window source has display 0 in its region; a display or
// region source names its display there.
struct CaptureSource {
    std::shared_ptr<const ContentFilter> filter;
    CaptureRegion region;
    QSizeF size; // pixels
    std::optional<std::uint32_t> windowID;
    std::optional<QRectF> windowFrame;
    std::optional<QRectF> windowCrop;                 // fractions of the window frame
    CaptureFormat outputFormat = CaptureFormat::free; // the recording setup chooses it

    bool isWindow() const { return region.displayID == 0; }
    // The recorded video size: at most 3840 on the long side, even, cut to the crop.
    QSize outputSize() const;
};
