#include "platform/frame_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double interval = 1.0 / 30;
constexpr double start = 500.0;

struct Frame {
    double presented; // the tick's time
    double grabbed;   // when the grab began on the made-up clock
};

// The stream's loop on a made-up clock: sleep until the tick is due (not at all when it has
// passed), grab for `grabSeconds(i)`, then advance. Returns every frame taken before `end`.
std::vector<Frame> run(FrameSchedule& schedule, double end, const std::function<double(int)>& grabSeconds)
{
    std::vector<Frame> frames;
    double now = start;
    for (int i = 0; schedule.due() < end; ++i) {
        const double due = schedule.due();
        now = std::max(now, due);
        frames.push_back({due, now});
        now += grabSeconds(i);
        schedule.advance(now);
    }
    return frames;
}

TEST(FrameSchedule, TakesLateTicksAtOnceAndPresentsEachAtItsTickTime)
{
    struct Case {
        const char* name;
        std::function<double(int)> grab;
        int framesIn10s;      // frames taken in 10 s of ticks
        double worstLagAfter; // how late a grab may begin, seconds
    };
    const std::vector<Case> cases = {
        {"every grab quick", [](int) { return 0.005; }, 300, 0.0},
        {"one grab ends 1.5 ticks late", [](int i) { return i == 40 ? 2.5 * interval : 0.005; }, 300, 1.5 * interval},
        {"every fifth grab two ticks long", [](int i) { return i % 5 == 0 ? 2 * interval : 0.01; }, 300, 2 * interval},
        {"a burst of ten slow grabs", [](int i) { return i >= 100 && i < 110 ? 1.5 * interval : 0.005; }, 300,
         FrameSchedule::defaultCatchUp + 1.5 * interval},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSchedule schedule(start, interval);
        const std::vector<Frame> frames = run(schedule, start + 10, c.grab);
        EXPECT_EQ(int(frames.size()), c.framesIn10s);
        EXPECT_EQ(schedule.skipped(), 0);
        for (size_t i = 0; i < frames.size(); ++i) {
            // Frame i is tick i: none given up, times on the cadence, never taken before its time.
            EXPECT_NEAR(frames[i].presented, start + double(i) * interval, 1e-9) << i;
            EXPECT_GE(frames[i].grabbed, frames[i].presented) << i;
            EXPECT_LE(frames[i].grabbed - frames[i].presented, c.worstLagAfter + 1e-9) << i;
        }
    }
}

TEST(FrameSchedule, FallingTooFarBehindGivesUpTicksAndGoesOnFromTheLatestDue)
{
    struct Case {
        const char* name;
        std::function<double(int)> grab;
        double catchUp;
    };
    const std::vector<Case> cases = {
        {"a three second stall", [](int i) { return i == 30 ? 3.0 : 0.005; }, FrameSchedule::defaultCatchUp},
        {"every grab longer than a tick", [](int) { return 1.25 * interval; }, FrameSchedule::defaultCatchUp},
        {"no catching up at all", [](int i) { return i % 3 == 0 ? 2.5 * interval : 0.005; }, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSchedule schedule(start, interval, c.catchUp);
        const std::vector<Frame> frames = run(schedule, start + 10, c.grab);
        EXPECT_GT(schedule.skipped(), 0);
        // Every tick is either taken or counted as given up, in order and on the cadence.
        EXPECT_EQ(std::int64_t(frames.size()) + schedule.skipped(), 300);
        for (size_t i = 0; i < frames.size(); ++i) {
            const double ticks = (frames[i].presented - start) / interval;
            EXPECT_NEAR(ticks, std::round(ticks), 1e-6) << i;
            if (i > 0)
                EXPECT_GT(frames[i].presented, frames[i - 1].presented) << i;
            // A frame never shows a moment more than the allowed lag (and the tick it was
            // picked on) after its time.
            EXPECT_GE(frames[i].grabbed, frames[i].presented) << i;
            EXPECT_LE(frames[i].grabbed - frames[i].presented, c.catchUp + interval + 1e-9) << i;
        }
    }
}

TEST(FrameSchedule, StallFollowedByQuickGrabsResumesOnTheCadence)
{
    FrameSchedule schedule(start, interval);
    const std::vector<Frame> frames = run(schedule, start + 4, [](int i) { return i == 10 ? 2.01 : 0.001; });
    // Tick 10's grab ends at 2.343 s; the latest tick due then is 70, which is taken at once,
    // and the ones after it on time.
    ASSERT_GE(frames.size(), 13u);
    EXPECT_NEAR(frames[11].presented, start + 70 * interval, 1e-9);
    EXPECT_NEAR(frames[12].presented, start + 71 * interval, 1e-9);
    EXPECT_NEAR(frames[12].grabbed, frames[12].presented, 1e-9);
    EXPECT_EQ(schedule.skipped(), 59);
}

TEST(FrameSchedule, AnUnusableIntervalFallsBackToThirtyFramesASecond)
{
    for (const double bad : {0.0, -1.0, std::nan("")}) {
        FrameSchedule schedule(start, bad);
        EXPECT_DOUBLE_EQ(schedule.interval(), 1.0 / 30);
        schedule.advance(start + 0.001);
        EXPECT_DOUBLE_EQ(schedule.due(), start + 1.0 / 30);
    }
}

} // namespace
