#include "app/system_capture_backend.h"

#include "capture/capture_permission.h"
#include "capture/capture_service.h"
#include "capture/capture_visibility.h"
#include "capture/region_selector.h"
#include "platform/screen_capture.h"

#include <QGuiApplication>
#include <QScreen>

const CaptureSource* captureSource(const CaptureTarget& target)
{
    const auto* resolved = dynamic_cast<const ResolvedSource*>(&target);
    return resolved ? &resolved->source : nullptr;
}

SystemCaptureBackend::SystemCaptureBackend(CaptureService& service, ScreenCapture& screen, const Defaults& defaults)
    : service_(service), screen_(screen), defaults_(defaults)
{
}

Task<ShareableContent> SystemCaptureBackend::shareableContent()
{
    co_return service_.shareableContent();
}

bool SystemCaptureBackend::isAllowed(const ShareableWindow& window) const
{
    return CaptureVisibility::isAllowed(window, CaptureVisibility::current(defaults_));
}

Task<CaptureTargetRef> SystemCaptureBackend::makeSource(const ShareableContent& content,
                                                        std::optional<CaptureRegion> region,
                                                        std::optional<std::uint32_t> windowID)
{
    co_return std::make_shared<ResolvedSource>(service_.makeSource(content, region, windowID));
}

Task<QImage> SystemCaptureBackend::screenshot(const CaptureTarget& target)
{
    const CaptureSource* source = captureSource(target);
    if (!source)
        throw std::logic_error("a capture target of another engine");
    co_return co_await service_.screenshot(*source);
}

Task<std::optional<CaptureRegion>> SystemCaptureBackend::selectRegion(std::optional<double> ratio)
{
    const ShareableContent content = screen_.shareableContent();
    RegionSelector::Services services;
    services.displayNumber = [content](QScreen* screen) -> std::optional<std::uint32_t> {
        for (const ShareableDisplay& display : content.displays) {
            if (display.name == screen->name())
                return display.displayID;
        }
        return std::nullopt;
    };
    services.mainDisplayID = [content] { return content.mainDisplayID; };
    // The screen as it is, drawn under the overlay where nothing composites see-through windows.
    services.still = [this, number = services.displayNumber](QScreen* screen) {
        const std::optional<std::uint32_t> display = number(screen);
        if (!display)
            return QImage();
        const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
        try {
            return screen_.grabDisplay(*display, QRect(QPoint(0, 0), pixels), false);
        } catch (const std::exception&) {
            return QImage();
        }
    };
    RegionSelector selector(services);
    co_return co_await selector.select(ratio);
}

std::optional<QString> SystemCaptureBackend::permissionSentence(const std::exception& error) const
{
    if (const auto* permission = dynamic_cast<const CapturePermission*>(&error))
        return permission->errorDescription();
    return std::nullopt;
}

bool SystemCaptureBackend::openPermissionSettings(const std::exception& error)
{
    const auto* permission = dynamic_cast<const CapturePermission*>(&error);
    return permission && permission->openSystemSettings();
}
