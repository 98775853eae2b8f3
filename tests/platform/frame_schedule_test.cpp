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
    double presented; // the slot's time
    double grabbed;   // when the grab began on the made-up clock
};

// The stream's loop on a made-up clock: sleep until the next slot is due (not at all when it
// has passed), grab for `grabSeconds(i)`, and put the frame where the schedule says. Returns
// every frame taken before `end`.
std::vector<Frame> run(FrameSchedule& schedule, double end, const std::function<double(int)>& grabSeconds)
{
    std::vector<Frame> frames;
    double now = start;
    for (int i = 0; schedule.due() < end; ++i) {
        now = std::max(now, schedule.due());
        frames.push_back({schedule.take(now), now});
        now += grabSeconds(i);
    }
    return frames;
}

// However late the grabs, each frame sits in the slot of the moment it shows, after every
// frame before it; the slots passed over are counted, and every slot is one or the other.
TEST(FrameSchedule, EachFrameGoesToTheSlotItWasGrabbedIn)
{
    struct Case {
        const char* name;
        std::function<double(int)> grab;
        std::int64_t skipped; // slots passed over in 10 s, -1: some
    };
    const std::vector<Case> cases = {
        {"every grab quick", [](int) { return 0.005; }, 0},
        {"one grab ends 1.4 slots late", [](int i) { return i == 40 ? 2.4 * interval : 0.005; }, 1},
        {"one grab ends a third of a slot late", [](int i) { return i == 40 ? 1.3 * interval : 0.005; }, 0},
        {"every fifth grab two slots long", [](int i) { return i % 5 == 0 ? 2 * interval : 0.01; }, -1},
        {"a three second stall", [](int i) { return i == 30 ? 3.0 : 0.005; }, -1},
        {"every grab longer than a slot", [](int) { return 1.25 * interval; }, -1},
        {"every grab a little shorter than a slot", [](int) { return 0.9 * interval; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSchedule schedule(start, interval);
        const std::vector<Frame> frames = run(schedule, start + 10, c.grab);
        if (c.skipped >= 0)
            EXPECT_EQ(schedule.skipped(), c.skipped);
        else
            EXPECT_GT(schedule.skipped(), 0);
        EXPECT_EQ(std::int64_t(frames.size()) + schedule.skipped(), 300);
        for (size_t i = 0; i < frames.size(); ++i) {
            const double slot = (frames[i].presented - start) / interval;
            EXPECT_NEAR(slot, std::round(slot), 1e-6) << i;
            EXPECT_LE(std::abs(frames[i].grabbed - frames[i].presented), interval / 2 + 1e-9) << i;
            if (i > 0) {
                EXPECT_GT(frames[i].presented, frames[i - 1].presented + interval / 2) << i;
            }
        }
    }
}

TEST(FrameSchedule, AfterAStallTheNextFrameTakesTheSlotOfItsGrabAndTheOnesAfterComeOnTime)
{
    FrameSchedule schedule(start, interval);
    const std::vector<Frame> frames = run(schedule, start + 4, [](int i) { return i == 10 ? 2.01 : 0.001; });
    // Slot 10's grab ends at 2.343 s, nearest to slot 70: the next frame goes there, and the
    // ones after it to their slots, grabbed on time.
    ASSERT_GE(frames.size(), 13u);
    EXPECT_NEAR(frames[11].presented, start + 70 * interval, 1e-9);
    EXPECT_NEAR(frames[12].presented, start + 71 * interval, 1e-9);
    EXPECT_NEAR(frames[12].grabbed, frames[12].presented, 1e-9);
    EXPECT_EQ(schedule.skipped(), 59);
}

TEST(FrameSchedule, NeverAnEarlierSlotThanTheNextOne)
{
    FrameSchedule schedule(start, interval);
    // A grab that began before its slot was due, and one without a usable time, go to the
    // next slot all the same.
    EXPECT_DOUBLE_EQ(schedule.take(start - 1), start);
    EXPECT_DOUBLE_EQ(schedule.take(std::nan("")), start + interval);
    EXPECT_DOUBLE_EQ(schedule.take(start), start + 2 * interval);
    EXPECT_DOUBLE_EQ(schedule.due(), start + 3 * interval);
    EXPECT_EQ(schedule.skipped(), 0);
}

TEST(FrameSchedule, AnUnusableIntervalFallsBackToThirtyFramesASecond)
{
    for (const double bad : {0.0, -1.0, std::nan("")}) {
        FrameSchedule schedule(start, bad);
        EXPECT_DOUBLE_EQ(schedule.interval(), 1.0 / 30);
        schedule.take(start + 0.001);
        EXPECT_DOUBLE_EQ(schedule.due(), start + 1.0 / 30);
    }
}

} // namespace
