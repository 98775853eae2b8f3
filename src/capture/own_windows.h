#pragma once

#include "capture/app_window.h"

#include <QList>
#include <QPointer>
#include <QWindow>

#include <chrono>
#include <cstdint>

class Defaults;
struct ContentFilter;

// How long each step of a capture lets the screen catch up before the next one.
namespace CaptureWaits {

// Sheets closed for a capture finish sliding away before anything is hidden or grabbed.
inline constexpr std::chrono::milliseconds sheetsClosed{250};
// Hidden windows leave the screen before the region overlay opens or the grab happens.
inline constexpr std::chrono::milliseconds windowsHidden{220};
// The region overlay leaves the screen before the grab.
inline constexpr std::chrono::milliseconds regionChosen{180};
// Own windows unmapped for a single display grab leave the screen before it.
inline constexpr std::chrono::milliseconds unmappedForGrab{60};

} // namespace CaptureWaits

// Kelvoran's own windows around a capture, in one place. A capture flow hides the titled
// windows that may not be in the picture (the main window, editors) for the whole capture,
// region selection included; a display grab then unmaps, for that grab only, the other own
// windows the picture must not show.
class OwnWindows {
public:
    // Hides the visible titled windows that may not appear in captures. Sheets go with their
    // window, and untitled panels (overlays, floating controls) are never touched.
    void hide(const Defaults& defaults);
    // Shows and raises what `hide` hid where each was, skipping windows destroyed since.
    void restore();
    QList<QWindow*> hidden() const;

    // The windows among `windows` that a grab through `filter` unmaps: visible, with a
    // native window, not let into captures and not kept by the filter. Window grabs unmap
    // nothing.
    static QList<std::uint32_t> unmappedFor(const ContentFilter& filter, const QList<AppWindow>& windows);

private:
    struct Hidden {
        QPointer<QWindow> window;
        QPoint position;
    };
    QList<Hidden> hidden_;
};
