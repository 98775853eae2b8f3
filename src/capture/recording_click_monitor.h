#pragma once

#include "capture/capture_source.h"
#include "platform/pointer_clicks.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <mutex>
#include <optional>

class ScreenCapture;

// Watches mouse presses during a recording or a step guide and reports each one that lands
// inside the captured area, as fractions of that area (origin top left), with its button
// and the host time it was seen. Presses on Kelvoran's own windows count only when
// `ownWindowCapturable` lets that window into captures (demonstration mode).
class RecordingClickMonitor {
public:
    using Handler = std::function<void(int button, double x, double y, double time)>;
    using OwnWindowCapturable = std::function<bool(std::uint32_t window)>;

    RecordingClickMonitor(PointerClicks& clicks, ScreenCapture& screen, OwnWindowCapturable ownWindowCapturable = {});
    ~RecordingClickMonitor(); // stops

    // Replaces a running watch. The handler is called on the watcher's thread. False when
    // presses cannot be watched on this display.
    bool start(const CaptureSource& area, Handler handler);
    void stop();

    // Where a press lands in the source's captured area: fractions of it, or nothing when it
    // falls outside. `windowFrame` is the recorded window's current frame (window sources).
    static std::optional<QPointF> place(const CaptureSource& source, const PointerClick& click,
                                        const std::optional<QRectF>& windowFrame,
                                        const OwnWindowCapturable& ownWindowCapturable);

private:
    PointerClicks& clicks_;
    ScreenCapture& screen_;
    OwnWindowCapturable ownWindowCapturable_;
    bool running_ = false;
};
