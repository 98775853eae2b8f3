#include "platform/sound_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double rate = 48000;
constexpr long long block = 2400; // 50 ms, the sound server's usual fragment
constexpr double blockSeconds = block / rate;
constexpr double streamStart = 1000.0;

// A stream of 50 ms blocks: block i holds the sound of [start + 0.05 i, start + 0.05 (i + 1)]
// unless frames were lost before it, and arrives when `arrival` says.
struct Stream {
    const char* name;
    int blocks;
    std::function<double(int i, double capturedEnd)> arrival;
    double lostBefore = 0; // seconds of frames missing from block `lostAt` on
    int lostAt = -1;
    int settledFrom = 0; // from this block on, every stamp is close to the truth
};

TEST(SoundClock, StampsFollowTheFrameCountAnchoredOnArrivals)
{
    const std::vector<Stream> streams = {
        {"steady, arriving up to 50 ms late", 100,
         [](int i, double end) { return end + 0.002 + 0.048 * ((i * 7) % 5) / 4.0; }},
        {"a reader held up two seconds, then a burst", 120,
         [](int i, double end) { return i >= 20 && i < 60 ? std::max(streamStart + 3.0, end + 0.01) : end + 0.01; }},
        {"the server holds back the first second", 80,
         [](int i, double end) { return i < 20 ? streamStart + 1.0 + 0.0001 * i : end + 0.01; }, 0, -1, 20},
        {"0.7 s of frames lost at block 40", 120, [](int, double end) { return end + 0.01; }, 0.7, 40, 0},
    };
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        SoundClock clock(rate);
        double worst = 0;
        int jumps = 0;
        double previous = -1;
        for (int i = 0; i < s.blocks; ++i) {
            const double lost = s.lostAt >= 0 && i >= s.lostAt ? s.lostBefore : 0;
            const double truth = streamStart + i * blockSeconds + lost;
            const double stamp = clock.blockStart(s.arrival(i, truth + blockSeconds), block);
            // Frames lost are noticed once arrivals have stayed late for a second.
            const bool noticing = s.lostAt >= 0 && i >= s.lostAt && i < s.lostAt + 22;
            if (i >= s.settledFrom && !noticing)
                worst = std::max(worst, std::abs(stamp - truth));
            if (previous >= 0 && std::abs(stamp - previous - blockSeconds) > 1e-9)
                ++jumps;
            previous = stamp;
        }
        EXPECT_LT(worst, 0.01) << "stamps strayed from when the sound was captured";
        if (s.lostAt < 0 && s.settledFrom == 0) {
            EXPECT_EQ(jumps, 0) << "a stream without loss is stamped on its frame count alone";
        }
    }
}

// A sound server's first blocks were stamped half a second early by its own times; the clock
// never looks at them, so a track of 5 s of frames ends 5 s after its first stamp.
TEST(SoundClock, TrackLengthIsTheFrameCount)
{
    SoundClock clock(rate);
    const double first = clock.blockStart(streamStart + blockSeconds, block);
    double last = first;
    for (int i = 1; i < 100; ++i)
        last = clock.blockStart(streamStart + (i + 1) * blockSeconds + 0.03 * (i % 2), block);
    EXPECT_NEAR(last + blockSeconds - first, 100 * blockSeconds, 1e-9);
}

} // namespace
