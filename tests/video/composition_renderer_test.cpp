// The frames a composition renderer hands its compositor, from real files.
#include "export_fixtures.h"

#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "video/composition_renderer.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

using ExportFixtures::package;

constexpr qint64 tick = compositionTimeScale;

// The screen over the whole canvas from 0 to 10 s and the camera in its top-left corner from
// 3 s to 6 s, both at their own size, so each frame arrives whole and shows its index.
struct ScreenAndCamera {
    ScreenAndCamera()
    {
        auto asset = std::make_shared<Composition>();
        screen = asset->addTrack(MediaType::video);
        camera = asset->addTrack(MediaType::video);
        asset->insert(screen, package().dir.filePath("screen.mov"), 0, 10 * tick, 0);
        asset->insert(camera, package().dir.filePath("camera.mov"), 0, 3 * tick, 3 * tick);
        auto video = std::make_shared<VideoComposition>();
        video->renderSize = QSizeF(320, 180);
        CompositionInstruction base{{0, 10 * tick},
                                    QColor(14, 17, 23),
                                    {VideoLayerInstruction{camera, QTransform(), {}}, VideoLayerInstruction{screen, QTransform(), {}}}};
        video->instructions = {VideoCompositionInstruction{base, nullptr}};
        result = {asset, video, std::make_shared<AudioMix>()};
    }

    qint32 screen = 0;
    qint32 camera = 0;
    VideoCompositionResult result;
};

// Each track gets its own frame of its own time, after jumps forward and back as after a run
// of frames in order, and none once its edit has ended.
TEST(CompositionRenderer, EachTrackGetsItsOwnFrameWhereverTheTimeJumps)
{
    ASSERT_TRUE(package().written);
    const ScreenAndCamera made;
    FfmpegMediaReaders readers;
    CompositionRenderer renderer(readers, made.result.asset, made.result.video);
    // Index of the last frame at or before `seconds` of a 30 fps file.
    const auto frameAt = [](double seconds) { return int(std::floor(seconds * 30 + 1e-6)); };
    std::vector<double> times = {4.51, 3.02, 5.99, 0.5, 3.5, 9.0, 4.01, 5.2, 3.0};
    for (int i = 0; i < 12; ++i)
        times.push_back(4.2 + i / 30.0);
    for (const double t : times) {
        SCOPED_TRACE(t);
        const FrameRequest request = renderer.request(qint64(std::llround(t * tick)));
        ASSERT_TRUE(request.sourceFrames.contains(made.screen));
        EXPECT_EQ(TestClips::readIndex(request.sourceFrames.value(made.screen).image), frameAt(t));
        if (t >= 3 && t < 6) {
            ASSERT_TRUE(request.sourceFrames.contains(made.camera));
            EXPECT_EQ(TestClips::readIndex(request.sourceFrames.value(made.camera).image), frameAt(t - 3));
        } else {
            EXPECT_FALSE(request.sourceFrames.contains(made.camera));
        }
    }
}

} // namespace
