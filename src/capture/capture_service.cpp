#include "capture/capture_service.h"

#include "capture/capture_permission.h"
#include "capture/own_windows.h"
#include "model/kelv_error.h"
#include "platform/awaitables.h"
#include "platform/defaults.h"
#include "platform/screen_capture.h"
#include "platform/window_visibility.h"

#include <algorithm>
#include <cmath>

namespace {

const QString windowGone = QStringLiteral("The selected window is no longer available. Choose a window again.");
const QString ownWindowRefused = QStringLiteral(
    "To capture Kelvoran's main window or editor, enable Include Kelvoran in captures in Settings. Floating controls cannot be captured.");
const QString displayGone = QStringLiteral("The selected display is no longer connected.");
const QString displayChanged = QStringLiteral("The display size changed. Select a new capture region.");
const QString regionInvalid = QStringLiteral("The capture region is invalid. Select the area again.");
const QString regionOutside = QStringLiteral("The capture region is outside the display. Select the area again.");

// Halves away from zero, never below 1.
int stillDimension(double value)
{
    if (!(value >= 1))
        return 1;
    return int(std::lround(std::min(value, 1e9)));
}

int recordingDimension(double value)
{
    if (!(value >= 2))
        return 2;
    const auto whole = static_cast<long long>(std::min(value, 1e9));
    return int(whole - whole % 2);
}

} // namespace

CaptureService::CaptureService(ScreenCapture& screen, WindowVisibility& windows, MediaAccess& media,
                               const Defaults& defaults, OwnProcessReader ownProcess)
    : screen_(screen), windows_(windows), media_(media), defaults_(defaults), ownProcess_(std::move(ownProcess))
{
}

CaptureVisibility::OwnProcess CaptureService::ownProcess() const
{
    return ownProcess_ ? ownProcess_() : CaptureVisibility::current(defaults_);
}

QList<CaptureDevice> CaptureService::devices(MediaType type) const
{
    return media_.devices(type);
}

void CaptureService::requestAccess(MediaType type) const
{
    const CapturePermission refused =
        type == MediaType::video ? CapturePermission::camera : CapturePermission::microphone;
    switch (media_.authorizationStatus(type)) {
    case AuthorizationStatus::authorized:
        return;
    case AuthorizationStatus::notDetermined:
        if (media_.requestAccess(type))
            return;
        throw refused;
    case AuthorizationStatus::denied:
    case AuthorizationStatus::restricted:
        throw refused;
    }
}

ShareableContent CaptureService::shareableContent() const
{
    return screen_.shareableContent();
}

CaptureSource CaptureService::makeSource(const ShareableContent& content, const std::optional<CaptureRegion>& region,
                                         std::optional<std::uint32_t> windowID) const
{
    const CaptureVisibility::OwnProcess own = ownProcess();
    if (windowID) {
        const auto window = std::find_if(content.windows.begin(), content.windows.end(),
                                         [&](const ShareableWindow& w) { return w.windowID == *windowID; });
        if (window == content.windows.end())
            throw KelvError(windowGone);
        if (!CaptureVisibility::isAllowed(*window, own))
            throw KelvError(ownWindowRefused);
        // Window frames on X11 are in pixels already.
        const double p = 1.0;
        auto filter = std::make_shared<ContentFilter>();
        filter->kind = ContentFilter::Kind::window;
        filter->window = *window;
        filter->contentRect = QRectF(QPointF(0, 0), window->frame.size());
        filter->pointPixelScale = p;

        CaptureSource source;
        source.filter = std::move(filter);
        source.region = CaptureRegion{0, QRectF(), p};
        source.size = window->frame.size() * p;
        source.windowID = window->windowID;
        source.windowFrame = window->frame;
        return source;
    }

    const std::uint32_t wanted = region ? region->displayID : content.mainDisplayID;
    const auto display = std::find_if(content.displays.begin(), content.displays.end(),
                                      [&](const ShareableDisplay& d) { return d.displayID == wanted; });
    if (display == content.displays.end())
        throw KelvError(displayGone);

    std::optional<ScreenInfo> screen;
    for (const ScreenInfo& s : screen_.screens()) {
        if (s.displayID == display->displayID) {
            screen = s;
            break;
        }
    }
    const QSizeF extent = screen ? screen->size : QSizeF(display->width(), display->height());
    const CaptureRegion chosen =
        region ? *region : CaptureRegion{display->displayID, QRectF(QPointF(0, 0), extent), screen ? screen->scale : 1.0};
    const QRectF& r = chosen.rect;
    // A point of slack on the far edges only: selections end on the last pixel's edge.
    const bool fits =
        r.left() >= 0 && r.top() >= 0 && r.right() <= extent.width() + 1 && r.bottom() <= extent.height() + 1;
    if (!fits)
        throw KelvError(displayChanged);

    auto filter = std::make_shared<ContentFilter>();
    filter->kind = ContentFilter::Kind::display;
    filter->display = *display;
    filter->excludedApplications = CaptureVisibility::excludedApplications(content, own);
    filter->exceptedWindows = CaptureVisibility::exceptedWindows(content, own);
    filter->pointPixelScale = screen ? screen->scale : 1.0;
    filter->contentRect =
        QRectF(0, 0, display->width() / filter->pointPixelScale, display->height() / filter->pointPixelScale);

    CaptureSource source;
    source.filter = std::move(filter);
    source.region = chosen;
    source.size = chosen.rect.size() * chosen.scale;
    return source;
}

StreamConfiguration CaptureService::configuration(bool recording, QSizeF size, bool showCursorSetting)
{
    StreamConfiguration config;
    if (recording) {
        const double s = std::min(1.0, 3840.0 / std::max(size.width(), size.height()));
        config.width = recordingDimension(size.width() * s);
        config.height = recordingDimension(size.height() * s);
        config.showsCursor = showCursorSetting;
    } else {
        config.width = stillDimension(size.width());
        config.height = stillDimension(size.height());
        config.capturesBestResolution = true;
        config.showsCursor = false;
    }
    return config;
}

StreamConfiguration CaptureService::configuration(bool recording, QSizeF size) const
{
    return configuration(recording, size, defaults_.boolean(QStringLiteral("showCursor")));
}

StreamConfiguration CaptureService::configuration(const CaptureSource& source, bool recording) const
{
    StreamConfiguration config = configuration(recording, source.size);
    if (!source.isWindow())
        config.sourceRect = source.region.rect;
    return config;
}

QImage CaptureService::crop(const QImage& image, const QRectF& rect, QSizeF displaySize)
{
    const bool valid = displaySize.width() > 0 && displaySize.height() > 0 && rect.width() > 0 && rect.height() > 0
                       && std::isfinite(rect.left()) && std::isfinite(rect.top()) && std::isfinite(rect.right())
                       && std::isfinite(rect.bottom());
    if (!valid)
        throw KelvError(regionInvalid);
    const double sx = image.width() / displaySize.width();
    const double sy = image.height() / displaySize.height();
    // The smallest whole-pixel rectangle holding the scaled one, clipped to the image.
    const double left = std::max(std::floor(rect.left() * sx), 0.0);
    const double top = std::max(std::floor(rect.top() * sy), 0.0);
    const double right = std::min(std::ceil(rect.right() * sx), double(image.width()));
    const double bottom = std::min(std::ceil(rect.bottom() * sy), double(image.height()));
    if (!(right > left && bottom > top))
        throw KelvError(regionOutside);
    const QRect kept(int(left), int(top), int(right - left), int(bottom - top));
    if (kept == image.rect())
        return image; // the whole display: no copy of it on the main thread
    const QImage cropped = image.copy(kept);
    if (cropped.isNull())
        throw KelvError(regionOutside);
    return cropped;
}

QImage CaptureService::still(std::uint32_t displayID, QSize pixels) const
{
    return screen_.grabDisplay(displayID, QRect(QPoint(0, 0), pixels), false);
}

Task<QImage> CaptureService::screenshot(CaptureSource source) const
{
    // Everything the service gives is read before the first wait: the task may outlive it.
    ScreenCapture& screen = screen_;
    WindowVisibility& windows = windows_;
    const ContentFilter& filter = *source.filter;
    if (source.isWindow()) {
        if (!source.windowID)
            throw KelvError(windowGone);
        const StreamConfiguration config = configuration(false, source.size);
        const std::uint32_t id = *source.windowID;
        try {
            QImage image =
                co_await onWorker([&screen, id, cursor = config.showsCursor] { return screen.grabWindow(id, cursor); });
            co_return image;
        } catch (const ScreenCapture::Gone&) {
            throw KelvError(windowGone);
        }
    }

    const double p = filter.pointPixelScale;
    const QSizeF content = filter.contentRect.size();
    const StreamConfiguration config = configuration(false, content * p);
    const QList<std::uint32_t> hidden = windows.hideWindows(OwnWindows::unmappedFor(filter, ownProcess().windows));
    QImage image;
    std::exception_ptr failure;
    try {
        if (!hidden.isEmpty())
            co_await sleepFor(CaptureWaits::unmappedForGrab);
        const std::uint32_t id = filter.display.displayID;
        const QRect whole(QPoint(0, 0), filter.display.frame.size());
        image = co_await onWorker(
            [&screen, id, whole, cursor = config.showsCursor] { return screen.grabDisplay(id, whole, cursor); });
    } catch (...) {
        failure = std::current_exception();
    }
    windows.showWindows(hidden);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ScreenCapture::Gone&) {
            throw KelvError(displayGone);
        }
    }
    const QSize wanted(config.width, config.height);
    if (image.size() != wanted)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    co_return crop(image, source.region.rect, content);
}
