#include "platform/sound_clock.h"

#include <algorithm>

double SoundClock::blockStart(double arrival, long long frames)
{
    const double start = double(counted_) / rate_;
    counted_ += std::max(frames, 0LL);
    const double lateness = arrival - double(counted_) / rate_;
    if (!anchor_ || lateness < *anchor_)
        anchor_ = lateness;

    recent_.push_back({arrival, lateness});
    while (recent_.size() > 1 && arrival - recent_[1].at >= lostWindow)
        recent_.pop_front();
    // A reader that was held up catches up in a burst whose last block is fresh again, so
    // only arrivals spread over the whole window, every one of them late, count as a loss.
    if (arrival - recent_.front().at >= lostWindow) {
        const auto least = std::min_element(recent_.begin(), recent_.end(),
                                            [](const Arrival& a, const Arrival& b) { return a.lateness < b.lateness; });
        if (least->lateness - *anchor_ > lostAfter)
            anchor_ = least->lateness;
    }
    return *anchor_ + start;
}
