#pragma once

#include "platform/screen_stream.h"

#include <QString>

// Screen streams on an X11 display. Each stream has its own connection and thread: it sleeps
// to absolute deadlines on the monotonic clock and grabs through shared memory into a small
// ring of buffers that become the frames themselves (a server that cannot share memory is
// read and copied instead). A window is read from its own pixmap
// through the Composite extension; the pointer is drawn in from XFixes.
class X11ScreenStreams final : public ScreenStreams {
public:
    // Buffers a stream may have out at once (the frames waiting for the encoder); a grab finding
    // all in use waits for one, and its frame takes the slot of the moment it is read (see
    // FrameSchedule), the slots before it repeating the frame before. Each is a whole frame of
    // resident memory (8 MB at 1080p); more would only hold frames an encoder that fell
    // behind cannot catch up on.
    static constexpr size_t ringSize = 4;

    explicit X11ScreenStreams(QString displayName = {}) : displayName_(std::move(displayName)) {}
    std::unique_ptr<ScreenStream> open(const ScreenStreamSettings& settings) override;

private:
    QString displayName_;
};
