#include "platform/frame_schedule.h"

#include <algorithm>
#include <cmath>

FrameSchedule::FrameSchedule(double start, double interval, double catchUp)
    : start_(start), interval_(interval > 0 && std::isfinite(interval) ? interval : 1.0 / 30),
      catchUp_(std::max(0.0, catchUp))
{
}

void FrameSchedule::advance(double now)
{
    ++tick_;
    if (!std::isfinite(now) || now - due() <= catchUp_)
        return;
    // Too far behind: go on from the latest tick already due, taken at once.
    const auto latest = std::int64_t(std::floor((now - start_) / interval_));
    if (latest > tick_) {
        skipped_ += latest - tick_;
        tick_ = latest;
    }
}
