#include "capture/window_frame_lookup.h"
#include "support/fake_screen_capture.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFrameLookup, GivesTheFrameOnlyOfOnScreenWindowsLargerThanEightPoints)
{
    FakeScreenCapture screen;
    screen.frames = {{1, QRectF(10, 20, 8.5, 9)},
                     {2, QRectF(0, 0, 8, 100)},
                     {3, QRectF(0, 0, 100, 8)},
                     {4, QRectF(-50, -60, 640, 480)}};
    EXPECT_EQ(WindowFrameLookup::windowFrame(screen, 1), QRectF(10, 20, 8.5, 9));
    EXPECT_FALSE(WindowFrameLookup::windowFrame(screen, 2));
    EXPECT_FALSE(WindowFrameLookup::windowFrame(screen, 3));
    EXPECT_EQ(WindowFrameLookup::windowFrame(screen, 4), QRectF(-50, -60, 640, 480));
    EXPECT_FALSE(WindowFrameLookup::windowFrame(screen, 5)); // closed, or off screen
}

} // namespace
