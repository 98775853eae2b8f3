// Composing recordings written the way the recorder writes them, read by the real probe.
#include "model/capture_project.h"
#include "model/kelv_error.h"
#include "platform/caching_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "support/run_task.h"
#include "support/test_clips.h"
#include "video/video_composer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

constexpr qint64 tick = compositionTimeScale;

TEST(ComposedRecording, TracksSitAtTheirOffsets)
{
    QTemporaryDir package;
    FfmpegTrackFiles files;
    ASSERT_TRUE(TestClips::writeVideo(package.filePath("screen.mov"), {QSize(320, 180), 90, 30, 0}, files));
    ASSERT_TRUE(TestClips::writeVideo(package.filePath("camera.mov"), {QSize(160, 120), 45, 30, 0}, files));
    ASSERT_TRUE(TestClips::writeAudio(package.filePath("microphone.m4a"), {2.5, 48000, 1, {{0, 2, 0.3}}}, files));

    CaptureProject project("Demo", "video", 320, 180);
    project.duration = 3;
    project.edits.end = 3;
    project.screen = MediaFile{"screen.mov", 0};
    project.camera = MediaFile{"camera.mov", 0.5};
    project.microphone = MediaFile{"microphone.m4a", 0.25};
    project.edits.cues = {LayoutCue(0, CameraLayout::pip)};

    FfmpegMediaProbe ffmpeg;
    CachingMediaProbe probe(ffmpeg);
    const auto result = runTask(VideoComposer::compose(probe, project, package.path()), 60000);
    ASSERT_EQ(result.asset->tracks.size(), 3);
    const auto& screen = result.asset->tracks[0];
    const auto& camera = result.asset->tracks[1];
    const auto& microphone = result.asset->tracks[2];
    EXPECT_EQ(screen.edits, (QList<TrackEdit>{{package.filePath("screen.mov"), 0, 0, 3 * tick}}));
    EXPECT_EQ(camera.edits, (QList<TrackEdit>{{package.filePath("camera.mov"), 0, tick / 2, 3 * tick / 2}}));
    ASSERT_EQ(microphone.edits.size(), 1);
    EXPECT_EQ(microphone.edits[0].outputStart, tick / 4);
    EXPECT_NEAR(double(microphone.edits[0].length), 2.5 * tick, 0.05 * tick);
    EXPECT_EQ(result.audio->volumes.keys(), QList<qint32>{microphone.id});
    // The camera's start and end split the timeline; the pip layout shows it only between.
    QList<int> layers;
    for (const auto& instruction : result.video->instructions)
        layers.append(int(instruction.base.layers.size()));
    EXPECT_EQ(layers, (QList<int>{1, 2, 1}));
    EXPECT_EQ(result.video->instructions[1].timeRange(), (CompositionTimeRange{tick / 2, 3 * tick / 2}));
}

TEST(ComposedRecording, ATextFileUnderATrackNameFailsWithTheProbesSentence)
{
    QTemporaryDir package;
    QFile text(package.filePath("screen.mov"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some words\n");
    text.close();
    CaptureProject project("Demo", "video", 320, 180);
    project.duration = 3;
    project.screen = MediaFile{"screen.mov", 0};
    FfmpegMediaProbe probe;
    const Task<VideoCompositionResult> task = VideoComposer::compose(probe, project, package.path());
    ASSERT_TRUE(waitUntilDone(task, 60000));
    EXPECT_THAT(failureOf(task).toStdString(), testing::StartsWith("The media file “screen.mov” could not be read"));
}

} // namespace
