// Frames of an export composition at exact times, against the compositor fed by hand.
#include "export_fixtures.h"

#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/video_track_reader.h"
#include "video/frame_compositor.h"
#include "video/frame_grabber.h"

#include <gmock/gmock.h>

namespace {

using ExportFixtures::package;

// The request the compositor should get at output time t of the cut project: the
// instruction covering t and the screen frame the recording shows at sourceTime(t), decoded
// by a reader of the test's own.
FrameRequest expectedRequest(const VideoCompositionResult& result, qint64 t, MediaReaders& readers)
{
    FrameRequest request;
    request.compositionTime = double(t) / compositionTimeScale;
    request.renderSize = result.video->renderSize.toSize();
    for (const VideoCompositionInstruction& instruction : result.video->instructions) {
        if (instruction.timeRange().start <= t && t < instruction.timeRange().end())
            request.instruction = instruction.click;
    }
    const std::unique_ptr<VideoTrackReader> reader = readers.openVideo(package().dir.filePath("screen.mov"));
    reader->seek(ExportFixtures::sourceTime(request.compositionTime));
    const QSize size = reader->size();
    request.sourceFrames.insert(request.instruction->screenID, SourceFrame(reader->image(QRect(QPoint(0, 0), size), size)));
    return request;
}

TEST(FrameGrabber, FramesEqualTheCompositorsAtTheStartOnBothSidesOfACutAndAtTheEnd)
{
    ASSERT_TRUE(package().written);
    CaptureProject project = ExportFixtures::cutProject();
    // A caption from 1.5 s to 6 s of the recording: drawn over frames on both sides of the cut.
    project.edits.captionsEnabled = true;
    project.edits.captions = QList<VideoCaption>{VideoCaption(1.5, 6, "Kept on both sides")};
    const VideoCompositionResult result = ExportFixtures::compose(project);
    ASSERT_TRUE(result.video->customCompositor);

    FfmpegMediaReaders readers;
    FrameGrabber grabber(readers, result);
    FrameCompositor compositor;
    // 0, the last frame before the cut, the first after it, the last frame of the 6 s.
    for (const qint64 t : {qint64(0), qint64(118000), qint64(120000), qint64(358000)}) {
        const QImage grabbed = grabber.image(t);
        const QImage expected = compositor.render(expectedRequest(result, t, readers));
        EXPECT_TRUE(grabbed == expected) << t;
        const double source = ExportFixtures::sourceTime(double(t) / compositionTimeScale);
        EXPECT_EQ(TestClips::readIndex(grabbed), int(std::lround(source * 30))) << t;
    }
}

TEST(FrameGrabber, ATrackThatEndsBeforeItsEditLeavesItsLayerOut)
{
    ASSERT_TRUE(package().written);
    // The edit claims 12 s of the 10 s screen recording.
    const VideoCompositionResult result =
        ExportFixtures::screenOnly(12 * compositionTimeScale, {320, 180}, 12 * compositionTimeScale);
    FfmpegMediaReaders readers;
    FrameGrabber grabber(readers, result);
    EXPECT_EQ(TestClips::readIndex(grabber.image(594000)), 297); // 9.9 s
    const QImage after = grabber.image(630000);                  // 10.5 s
    QImage canvas(after.size(), after.format());
    canvas.fill(FrameCompositor::canvasColor());
    EXPECT_TRUE(after == canvas);
}

} // namespace
