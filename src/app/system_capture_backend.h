#pragma once

#include "app/capture_backend.h"
#include "capture/capture_source.h"

#include <functional>

class CaptureService;
class Defaults;
class ScreenCapture;

// A capture target resolved by the capture service.
class ResolvedSource final : public CaptureTarget {
public:
    explicit ResolvedSource(CaptureSource source) : source(std::move(source)) {}
    const CaptureSource source;
};

// The source inside a target, for the flows that hand it on (recordings, step guides).
const CaptureSource* captureSource(const CaptureTarget& target);

// The capture engine of the running program: the capture service over the display server,
// and the region selector.
class SystemCaptureBackend final : public CaptureBackend {
public:
    SystemCaptureBackend(CaptureService& service, ScreenCapture& screen, const Defaults& defaults);

    Task<ShareableContent> shareableContent() override;
    bool isAllowed(const ShareableWindow& window) const override;
    Task<CaptureTargetRef> makeSource(const ShareableContent& content, std::optional<CaptureRegion> region,
                                      std::optional<std::uint32_t> windowID) override;
    Task<QImage> screenshot(const CaptureTarget& source) override;
    Task<std::optional<CaptureRegion>> selectRegion(std::optional<double> ratio) override;
    std::optional<QString> permissionSentence(const std::exception& error) const override;
    bool openPermissionSettings(const std::exception& error) override;

private:
    CaptureService& service_;
    ScreenCapture& screen_;
    const Defaults& defaults_;
};
