#pragma once

#include <cstdint>

// When a stream of frames grabs, and where each frame goes: slots at a steady interval from
// the stream's start. A frame is presented at the slot nearest the moment its grab began, so
// every picture sits at the time it shows, however late a busy machine let the grab begin.
// A late grab takes the slot it fell in, never the earlier one it was meant for: the frame
// before lasts through the slots passed over, so a recording shows what was on screen when,
// and keeps its length, whatever the load.
//
// Pure arithmetic on times passed in, so it is tested with a made-up clock.
class FrameSchedule {
public:
    FrameSchedule(double start, double interval);

    double interval() const { return interval_; }
    // The time of the next slot: sleep until then (not at all when it has passed), then grab.
    double due() const { return slotTime(next_); }
    // A grab began at `time` (or was tried then and failed): the time of the slot its frame
    // goes to, later than any slot before. The next grab is due at the slot after it.
    double take(double time);
    // Slots passed over so far without a grab.
    std::int64_t skipped() const { return skipped_; }

private:
    double slotTime(std::int64_t slot) const { return start_ + double(slot) * interval_; }

    double start_;
    double interval_;
    std::int64_t next_ = 0;
    std::int64_t skipped_ = 0;
};
