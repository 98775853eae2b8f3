#pragma once

#include "platform/shareable_content.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <stdexcept>

// The display server's side of capturing: what can be captured, and grabbing it. Every call
// may come from any thread. Images are ARGB32 premultiplied.
class ScreenCapture {
public:
    // A window or display that was there a moment ago and is gone now.
    class Gone : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    virtual ~ScreenCapture() = default;

    // Throws KelvError when there is no X11 session to capture from.
    virtual ShareableContent shareableContent() = 0;
    // The application's screens; a display may have none.
    virtual QList<ScreenInfo> screens() = 0;
    // The part `area` (display pixels, top-left origin) of one display. Throws Gone when
    // the display is not connected any more.
    virtual QImage grabDisplay(std::uint32_t displayID, const QRect& area, bool showCursor) = 0;
    // The window's own contents, whole, also where other windows cover it. Throws Gone when
    // the window no longer exists or is not on screen.
    virtual QImage grabWindow(std::uint32_t windowID, bool showCursor) = 0;
    // The window's frame in global pixels while it is on screen; nothing otherwise.
    virtual std::optional<QRectF> windowFrame(std::uint32_t windowID) = 0;
};
