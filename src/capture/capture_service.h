#pragma once

#include "capture/capture_source.h"
#include "capture/capture_visibility.h"
#include "capture/stream_configuration.h"
#include "platform/media_access.h"
#include "platform/shareable_content.h"
#include "platform/task.h"

#include <QImage>

#include <functional>
#include <optional>

class Defaults;
class ScreenCapture;
class WindowVisibility;

// The one way from the application to the screen and the capture devices: lists what can
// be captured, resolves a choice into a CaptureSource, takes stills and crops them. It keeps
// no state of its own beyond the services it is given.
class CaptureService {
public:
    using OwnProcessReader = std::function<CaptureVisibility::OwnProcess()>;

    // `ownProcess` reads this process's windows and settings; by default the live ones.
    CaptureService(ScreenCapture& screen, WindowVisibility& windows, MediaAccess& media, const Defaults& defaults,
                   OwnProcessReader ownProcess = {});

    QList<CaptureDevice> devices(MediaType type) const;
    // Throws CapturePermission camera (video) or microphone (audio) when access is refused.
    void requestAccess(MediaType type) const;
    // Throws KelvError when there is no X11 session.
    ShareableContent shareableContent() const;
    // A window number wins over a region; neither means the main display. Throws KelvError.
    CaptureSource makeSource(const ShareableContent& content, const std::optional<CaptureRegion>& region,
                             std::optional<std::uint32_t> windowID) const;

    static StreamConfiguration configuration(bool recording, QSizeF size, bool showCursorSetting);
    StreamConfiguration configuration(bool recording, QSizeF size) const;
    StreamConfiguration configuration(const CaptureSource& source, bool recording) const;

    // One still of the source. Kelvoran's windows that the source leaves out are taken off
    // the screen for the grab and put back after, also when it fails. The services given to
    // this object must outlive the task; the object itself need not.
    Task<QImage> screenshot(CaptureSource source) const;
    // The whole display `displayID` as it is now, `pixels` in size, without the pointer.
    QImage still(std::uint32_t displayID, QSize pixels) const;
    // The part `rect` (points from the display's top-left corner) of a display image.
    static QImage crop(const QImage& image, const QRectF& rect, QSizeF displaySize);

    // This process's windows and settings, as the visibility rules read them.
    CaptureVisibility::OwnProcess ownProcess() const;

private:
    ScreenCapture& screen_;
    WindowVisibility& windows_;
    MediaAccess& media_;
    const Defaults& defaults_;
    OwnProcessReader ownProcess_;
};
