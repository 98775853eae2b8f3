#pragma once

#include "platform/media_sample.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// What a screen stream grabs: one window's own contents (also where other windows cover
// it), or an area of the screen.
struct ScreenStreamSettings {
    std::optional<std::uint32_t> windowID;
    QRect area; // global pixels; used when there is no window
    bool showCursor = false;
    double frameInterval = 1.0 / 30; // seconds between frames
};

// A running grab of the screen at a steady pace. Each complete frame is handed over as a
// video sample presented at the slot of the moment it was read, on the host clock, with the
// slot's length as its duration (see host_clock.h, frame_schedule.h). Slots a busy machine
// passed over, and grabs that fail (a window off screen for a moment), give no frame.
class ScreenStream {
public:
    using FrameHandler = std::function<void(MediaSample)>;
    // The stream ended on its own; the sentence says why.
    using StopHandler = std::function<void(const QString&)>;

    virtual ~ScreenStream() = default; // stops first

    // Handlers are called on the stream's own thread. Throws KelvError when grabbing cannot
    // begin.
    virtual void start(FrameHandler frames, StopHandler stopped) = 0;
    // Returns once no handler runs any more.
    virtual void stop() = 0;
};

class ScreenStreams {
public:
    virtual ~ScreenStreams() = default;
    // Throws KelvError when the display cannot be reached.
    virtual std::unique_ptr<ScreenStream> open(const ScreenStreamSettings& settings) = 0;
};
