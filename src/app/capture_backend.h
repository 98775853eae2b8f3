#pragma once

#include "capture/capture_region.h"
#include "platform/shareable_content.h"
#include "platform/task.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

// A resolved capture source: what to capture and its geometry. Only the capture engine
// looks inside.
class CaptureTarget {
public:
    virtual ~CaptureTarget() = default;
};

using CaptureTargetRef = std::shared_ptr<const CaptureTarget>;

// The capture engine as the application model drives it. The real one wraps the capture
// service and the region selector; tests put a fake here when they need a failure the
// display server cannot produce.
class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;

    // Throws the capture permission error when screen access is refused.
    virtual Task<ShareableContent> shareableContent() = 0;
    // Whether a window may be offered in the window list and captured on its own.
    virtual bool isAllowed(const ShareableWindow& window) const = 0;
    // A window id wins over the region; neither means the whole main display.
    virtual Task<CaptureTargetRef> makeSource(const ShareableContent& content, std::optional<CaptureRegion> region,
                                              std::optional<std::uint32_t> windowID) = 0;
    virtual Task<QImage> screenshot(const CaptureTarget& source) = 0;
    // Lets the user drag a region; nothing when the selection was cancelled.
    virtual Task<std::optional<CaptureRegion>> selectRegion(std::optional<double> ratio) = 0;

    // The sentence of a refused capture permission; nothing for any other error.
    virtual std::optional<QString> permissionSentence(const std::exception& error) const = 0;
    // Opens the privacy settings of that permission; answers whether they opened.
    virtual bool openPermissionSettings(const std::exception& error) = 0;
};
