#pragma once

#include <deque>
#include <optional>

// When the blocks of a sound device were captured, on the host clock, from when they arrive
// and how many frames came before them. A sound server's own block times can be off by half a
// second for the first second of a stream while its latency estimate settles; the count of
// frames is exact. So the clock counts frames from an anchor: the earliest moment the stream
// can have started given every arrival so far (a block's last frame was captured no later
// than the block arrived). Frames the device lost show as arrivals that stay late, and move
// the anchor on by the time lost.
class SoundClock {
public:
    explicit SoundClock(double sampleRate) : rate_(sampleRate) {}

    // The host time of the first frame of a block of `frames` frames that arrived at `arrival`.
    double blockStart(double arrival, long long frames);

private:
    struct Arrival {
        double at;
        double lateness; // arrival less the end of the block on the frame count
    };
    // Lateness that lasts this long, and by this much, is frames lost rather than a slow reader.
    static constexpr double lostWindow = 1.0;
    static constexpr double lostAfter = 0.1;

    double rate_;
    long long counted_ = 0;
    std::optional<double> anchor_;
    std::deque<Arrival> recent_;
};
