#pragma once

#include "capture/capture_source.h"
#include "model/capture_format.h"
#include "platform/task.h"

#include <optional>

// Lets the user frame what a recording takes before it starts, and watches that the framed
// source stays there while the recording is set up and runs.
class RecordingFraming {
public:
    virtual ~RecordingFraming() = default;

    // The framed source on Record, or nothing on Cancel (the framing has then closed itself).
    virtual Task<std::optional<CaptureSource>> prepare() = 0;
    // The canvas format in force.
    virtual CaptureFormat format() const = 0;
    // True once the framed window or display is gone.
    virtual bool sourceUnavailable() const = 0;
    // Takes off the screen whatever of the framing must not be in the video, before its first
    // frame: when it returns, the display server has done so.
    virtual void clearOfVideo() {}
    virtual void close() = 0;
    // Ends a waiting prepare() with nothing, as Cancel does.
    virtual void cancel() { close(); }
};
