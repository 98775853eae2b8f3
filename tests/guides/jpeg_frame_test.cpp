#include "guide_fixtures.h"
#include "platform/jpeg_frame.h"
#include "hostile_pictures.h"

#include <gtest/gtest.h>

namespace {

// What the decoder holds is read from the headers: every coefficient, two bytes each, for a
// picture in several scans; nothing of the kind for one in a single scan.
TEST(JpegFrame, ReadsTheCoefficientsADecoderHolds)
{
    const QSize side(17000, 17000);
    const QByteArray baseline = HostilePictures::jpegClaiming(side, false, "\x22\x11\x11");
    QByteArray strayBytes = HostilePictures::jpegClaiming(side, true, "\x11\x11\x11");
    // The decoder skips bytes that are no marker, with a warning.
    strayBytes.insert(2, "stray");
    const struct {
        const char* name;
        QByteArray bytes;
        bool multiScan;
        quint64 coefficientBytes;
    } cases[] = {
        {"baseline", baseline, false, 0},
        // 2125 blocks a side: brightness padded to 2126 for its two-by-two units, colour at half.
        {"progressive, colour at a quarter", HostilePictures::jpegClaiming(side, true, "\x22\x11\x11"), true,
         (2126ull * 2126 + 2 * 1063ull * 1063) * 128},
        {"progressive, colour in full", HostilePictures::jpegClaiming(side, true, "\x11\x11\x11"), true,
         3 * 2125ull * 2125 * 128},
        {"baseline, one component in its first scan", HostilePictures::oneComponentFirstScan(baseline), true,
         (2126ull * 2126 + 2 * 1063ull * 1063) * 128},
        {"stray bytes before a marker", strayBytes, true, 3 * 2125ull * 2125 * 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const std::optional<JpegFrame> frame = JpegFrame::read(c.bytes);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->width, 17000);
        EXPECT_EQ(frame->height, 17000);
        EXPECT_EQ(frame->multiScan, c.multiScan);
        EXPECT_EQ(frame->coefficientBytes, c.coefficientBytes);
    }

    // Headers cut short, or no JPEG at all, tell nothing.
    const qsizetype scan = baseline.indexOf(QByteArray("\xff\xda", 2));
    for (const QByteArray& bytes : {baseline.left(scan), baseline.left(scan + 3), QByteArray("\xff\xd8", 2),
                                    GuideFixtures::pngOf(8, 8), QByteArray()})
        EXPECT_FALSE(JpegFrame::read(bytes).has_value()) << bytes.size() << " bytes";
}

} // namespace
