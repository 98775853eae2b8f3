#include "platform/frame_schedule.h"

#include <algorithm>
#include <cmath>

FrameSchedule::FrameSchedule(double start, double interval)
    : start_(start), interval_(interval > 0 && std::isfinite(interval) ? interval : 1.0 / 30)
{
}

double FrameSchedule::take(double time)
{
    std::int64_t slot = next_;
    if (std::isfinite(time)) {
        const double nearest = std::round((time - start_) / interval_);
        if (nearest > double(next_))
            slot = nearest < 9e15 ? std::int64_t(nearest) : next_;
    }
    skipped_ += slot - next_;
    next_ = slot + 1;
    return slotTime(slot);
}
