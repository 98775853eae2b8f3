#pragma once

#include "platform/screen_capture.h"
#include "platform/window_visibility.h"

#include <memory>

// Screen capture on an X11 display: RandR outputs are the displays, the window manager's
// client list (or the window tree when none runs) the windows. Display grabs read the root
// window through shared memory; window grabs read the window's own pixmap through the
// Composite extension, so covered windows come out whole. One connection, used under a lock,
// so any thread may call.
class X11ScreenCapture final : public ScreenCapture, public WindowVisibility {
public:
    // Connects to `displayName` (the session's display when empty). When the session is not
    // X11 or the display cannot be opened, Kelvoran still starts: listing and grabbing then
    // throw KelvError saying why, and frames and hiding find nothing.
    explicit X11ScreenCapture(const QString& displayName = {});
    ~X11ScreenCapture() override;

    ShareableContent shareableContent() override;
    QList<ScreenInfo> screens() override;
    QImage grabDisplay(std::uint32_t displayID, const QRect& area, bool showCursor) override;
    QImage grabWindow(std::uint32_t windowID, bool showCursor) override;
    std::optional<QRectF> windowFrame(std::uint32_t windowID) override;

    QList<std::uint32_t> hideWindows(const QList<std::uint32_t>& windowIDs) override;
    void showWindows(const QList<std::uint32_t>& windowIDs) override;
    void showOnAllDesktops(std::uint32_t windowID) override;

    bool isConnected() const;
    // A part of the root window in global pixels; what display grabs are made of.
    QImage grabScreenArea(const QRect& area, bool showCursor);
    // Whether window grabs read the window's own contents (else they crop the screen).
    bool readsWindowContents() const;
    // Frees the shared memory kept for the next display grab (a whole screen's worth) when
    // no picture still uses it; the next grab sets it up again. Returns the bytes freed.
    size_t releaseSpareMemory();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
