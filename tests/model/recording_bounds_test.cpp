#include "model/capture_project.h"
#include "model/recording_bounds.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Every size a real recording has is opened; a size no screen and no H.264 stream holds, or
// a length no recording has, is refused with a sentence that names it.
TEST(RecordingBounds, RealRecordingsOpenAndImpossibleOnesAreRefusedWithTheirNumbers)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double width, height, duration;
        bool sizeFits;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {"an 8K display for two hours", 7680, 4320, 7200, true, std::nullopt},
        {"an 8K display turned upright", 4320, 7680, 10, true, std::nullopt},
        {"a window across three 4K displays", 11520, 2160, 10, true, std::nullopt},
        {"the widest picture", 16880, 2112, 10, true, std::nullopt},
        {"the largest picture", 8192, 4352, 10, true, std::nullopt},
        {"a salvaged recording of unknown size", 0, 0, 0, true, std::nullopt},
        {"the longest length", 1280, 720, 1e6, true, std::nullopt},
        {"one column wider", 16881, 100, 10, false, "This recording is too large to open (16881 × 100 pixels)."},
        {"one row more than the largest picture", 8192, 4353, 10, false,
         "This recording is too large to open (8192 × 4353 pixels)."},
        {"a 16000-pixel square", 16000, 16000, 10, false, "This recording is too large to open (16000 × 16000 pixels)."},
        {"a 40000-pixel square", 40000, 40000, 10, false, "This recording is too large to open (40000 × 40000 pixels)."},
        {"a million pixels a side", 1e6, 1e6, 10, false, "This recording is too large to open (1000000 × 1000000 pixels)."},
        {"a negative width", -1280, 720, 10, false, "This recording’s size is invalid (-1280 × 720 pixels)."},
        {"no number", nan, 720, 10, false, "This recording’s size is invalid (nan × 720 pixels)."},
        {"longer than any recording", 1280, 720, 1e300, true, "This recording is too long to open (1e+300 seconds)."},
        {"just past the longest", 1280, 720, 1000001, true, "This recording is too long to open (1000001 seconds)."},
        {"a negative length", 1280, 720, -5, true, "This recording’s length is invalid (-5 seconds)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureProject project(QStringLiteral("Talk"), QStringLiteral("video"), c.width, c.height);
        project.duration = c.duration;
        EXPECT_EQ(RecordingBounds::problem(project), c.problem);
        EXPECT_EQ(RecordingBounds::fits(project.size()), c.sizeFits);
    }
}

} // namespace
