#pragma once

#include <cstdint>

// When a stream of frames grabs: ticks at a steady interval from its start, each frame
// presented at its tick's time whenever it was really taken, so the video keeps its cadence.
// A tick whose time has passed (the grab before it ended late on a busy machine) is taken at
// once rather than given up, as long as the stream is at most `catchUp` seconds behind; past
// that it gives up the ticks in between and goes on from the latest one already due, so a
// stall of the machine does not end in a burst of stale frames.
//
// Pure arithmetic on times passed in, so it is tested with a made-up clock.
class FrameSchedule {
public:
    // Seconds behind the ticks a stream may fall and still take every one of them.
    static constexpr double defaultCatchUp = 1.0;

    FrameSchedule(double start, double interval, double catchUp = defaultCatchUp);

    double interval() const { return interval_; }
    double catchUp() const { return catchUp_; }
    // The time of the tick to take next: sleep until then (not at all when it has passed),
    // grab, and present the frame at this time.
    double due() const { return tickTime(tick_); }
    // Ticks given up so far because the stream fell too far behind.
    std::int64_t skipped() const { return skipped_; }

    // The tick `due()` was taken (or failed); `now` is when its grab ended. Moves on to the
    // next tick to take.
    void advance(double now);

private:
    double tickTime(std::int64_t tick) const { return start_ + double(tick) * interval_; }

    double start_;
    double interval_;
    double catchUp_;
    std::int64_t tick_ = 0;
    std::int64_t skipped_ = 0;
};
