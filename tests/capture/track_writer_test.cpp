#include "capture/track_writer.h"

#include "support/thrown_message.h"
#include "support/fake_track_files.h"
#include "support/run_task.h"

#include <QColor>

#include <gmock/gmock.h>

#include <cmath>

namespace {

MediaSample frame(double time, int width = 1920, int height = 1080)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    return MediaSample::video(image, time);
}

MediaSample audio(double time, AudioFormat format = {48000, 1, AudioFormat::SampleType::float32}, int frames = 480)
{
    return MediaSample::audio(format, QByteArray(frames * format.bytesPerFrame(), '\0'), time);
}

TEST(TrackWriter, SettingsComeFromTheFirstUsableSample)
{
    FakeTrackFiles files;
    TrackWriter writer("/p/screen.mov", true, files);
    MediaSample notReady = frame(1.0);
    notReady.dataReady = false;
    writer.append(notReady);
    writer.append(MediaSample::video(QImage(), 1.5)); // no picture, no format
    EXPECT_EQ(files.created, 0);
    EXPECT_FALSE(writer.first());

    writer.append(frame(2.0, 1920, 1080));
    ASSERT_EQ(files.created, 1);
    EXPECT_EQ(files.last->path, "/p/screen.mov");
    EXPECT_EQ(files.last->type, TrackFileType::quickTimeMovie);
    EXPECT_EQ(files.last->fragmentInterval, 2.0);
    const auto& video = std::get<VideoTrackSettings>(*files.last->settings);
    EXPECT_EQ(video.width, 1920);
    EXPECT_EQ(video.height, 1080);
    EXPECT_EQ(video.averageBitRate, 1920 * 1080 * 5);
    EXPECT_EQ(video.maxKeyFrameInterval, 60);
    EXPECT_FALSE(video.allowFrameReordering);
    EXPECT_EQ(files.last->sessionStart, 2.0);
    EXPECT_EQ(writer.first(), 2.0);
    EXPECT_EQ(writer.frames(), 1);
}

TEST(TrackWriter, BitRateHasAFloorForSmallTracks)
{
    EXPECT_EQ(TrackWriter::videoBitRate(640, 360), 3'000'000);
    EXPECT_EQ(TrackWriter::videoBitRate(3840, 2160), 41'472'000);
    // Formed in 64 bits: no overflow for the largest frames.
    EXPECT_EQ(TrackWriter::videoBitRate(100000, 100000), 50'000'000'000);
}

TEST(TrackWriter, AudioKeepsTheRateAndAtMostTwoChannels)
{
    struct Case {
        AudioFormat format;
        int channels;
    };
    for (const Case& c :
         {Case{{48000, 1, AudioFormat::SampleType::float32}, 1}, Case{{44100, 6, AudioFormat::SampleType::int16}, 2}}) {
        FakeTrackFiles files;
        TrackWriter writer("/p/system.m4a", false, files);
        writer.append(audio(0.5, c.format));
        ASSERT_EQ(files.created, 1);
        EXPECT_EQ(files.last->type, TrackFileType::mpeg4Audio);
        const auto& settings = std::get<AudioTrackSettings>(*files.last->settings);
        EXPECT_EQ(settings.sampleRate, c.format.sampleRate);
        EXPECT_EQ(settings.channels, c.channels);
        EXPECT_EQ(settings.bitRate, 192000);
        EXPECT_EQ(settings.source, c.format);
        EXPECT_EQ(writer.audioFormat(), c.format);
    }
}

TEST(TrackWriter, FailedCreationLeavesTheWriterAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(FakeTrackFile&)> setUp;
        MediaSample sample;
        QString message;
    };
    const QList<Case> cases{
        {"input refused", [](FakeTrackFile& f) { f.acceptsInput = false; }, frame(1),
         "This capture format cannot be recorded."},
        {"start failed silently", [](FakeTrackFile& f) { f.starts = false; }, frame(1),
         "Could not start the recording file."},
        {"start failed with a reason",
         [](FakeTrackFile& f) {
             f.starts = false;
             f.reason = "The disk is full.";
         },
         frame(1), "The disk is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTrackFiles files;
        c.setUp(*files.next);
        TrackWriter writer("/p/track", !c.sample.image.isNull(), files);
        EXPECT_EQ(thrownMessage([&] { writer.append(c.sample); }), c.message);
        EXPECT_FALSE(writer.first());
        EXPECT_EQ(writer.frames(), 0);
        // Nothing was kept: the next sample tries again with a new file.
        writer.append(c.sample.image.isNull() ? audio(2) : frame(2));
        EXPECT_EQ(files.created, 2);
        EXPECT_EQ(writer.first(), 2.0);
    }
}

TEST(TrackWriter, UnusableAudioFormatIsRefusedAndKept)
{
    FakeTrackFiles files;
    TrackWriter writer("/p/microphone.m4a", false, files);
    const AudioFormat broken{0, 2, AudioFormat::SampleType::float32};
    EXPECT_EQ(thrownMessage([&] { writer.append(audio(1, broken)); }),
              "The audio device returned an unsupported format.");
    EXPECT_FALSE(writer.first());
    // The first format seen is the track's, so a usable one later counts as a change.
    EXPECT_EQ(thrownMessage([&] { writer.append(audio(2)); }),
              "The audio input format changed. Stop and start a new recording after changing audio devices.");
}

TEST(TrackWriter, AudioFormatChangeIsRefused)
{
    FakeTrackFiles files;
    TrackWriter writer("/p/microphone.m4a", false, files);
    writer.append(audio(0));
    const AudioFormat other{44100, 2, AudioFormat::SampleType::float32};
    EXPECT_EQ(thrownMessage([&] { writer.append(audio(0.01, other)); }),
              "The audio input format changed. Stop and start a new recording after changing audio devices.");
    EXPECT_EQ(writer.audioFormat()->sampleRate, 48000);
    EXPECT_EQ(files.last->samples.size(), 1);
}

TEST(TrackWriter, WriterFailuresBecomeErrors)
{
    struct Case {
        const char* name;
        std::function<void(FakeTrackFile&)> breakIt;
        QString message;
    };
    const QList<Case> cases{
        {"failed before", [](FakeTrackFile& f) { f.current = TrackFile::Status::failed; },
         "The recording could not be written."},
        {"failed with a reason",
         [](FakeTrackFile& f) {
             f.current = TrackFile::Status::failed;
             f.reason = "No space left on the disk.";
         },
         "No space left on the disk."},
        {"append refused", [](FakeTrackFile& f) { f.takesSamples = false; }, "A captured sample could not be saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTrackFiles files;
        TrackWriter writer("/p/screen.mov", true, files);
        writer.append(frame(0));
        c.breakIt(*files.last);
        EXPECT_EQ(thrownMessage([&] { writer.append(frame(0.1)); }), c.message);
        EXPECT_EQ(writer.frames(), 1);
    }
}

TEST(TrackWriter, BusyEncoderSkipsVideoFramesAndCountsThem)
{
    FakeTrackFiles files;
    TrackWriter writer("/p/screen.mov", true, files);
    writer.append(frame(0, 32, 18));
    files.last->ready = false;
    for (int i = 1; i <= 3; ++i)
        writer.append(frame(i / 30.0, 32, 18));
    files.last->ready = true;
    for (int i = 4; i < 100; ++i)
        writer.append(frame(i / 30.0, 32, 18));
    EXPECT_EQ(writer.frames(), 97);
    EXPECT_EQ(writer.dropped(), 3);
    EXPECT_EQ(writer.dropWarning(), "Encoding could not keep up, so 3 of 100 frames (3.0%) of screen.mov were skipped. "
                                    "Close busy programs or record a smaller area.");
}

TEST(TrackWriter, TwoPercentSkippedIsNoWarning)
{
    FakeTrackFiles files;
    TrackWriter writer("/p/screen.mov", true, files);
    for (int i = 0; i < 100; ++i) {
        if (files.last)
            files.last->ready = i % 50 != 1; // frames 1 and 51
        writer.append(frame(i / 30.0, 32, 18));
    }
    EXPECT_EQ(writer.dropped(), 2);
    EXPECT_EQ(writer.dropWarning(), std::nullopt);
}

TEST(TrackWriter, AudioThatCannotBeQueuedIsAFailureNotAGap)
{
    FakeTrackFiles files;
    TrackWriter writer("/p/microphone.m4a", false, files);
    writer.append(audio(0));
    files.last->ready = false;
    EXPECT_EQ(thrownMessage([&] { writer.append(audio(0.01)); }),
              "The audio for microphone.m4a could not be saved fast enough. Close busy programs and start a new "
              "recording.");
    EXPECT_EQ(writer.frames(), 1);
}

TEST(TrackWriter, EmptyTrackFinishesWithoutAFile)
{
    FakeTrackFiles files;
    TrackWriter writer("/p/camera.mov", true, files);
    EXPECT_FALSE(runTask(writer.finish(3.0)));
    EXPECT_EQ(files.created, 0);
}

struct FinishCase {
    const char* name;
    double last;   // presentation time of the last frame
    double end;    // the recording's end
    bool repeated; // a copy of the last frame at end − 1/30
    double sessionEnd;
};

class TrackWriterFinish : public testing::TestWithParam<FinishCase> {};

TEST_P(TrackWriterFinish, EndsTheSessionAndRepeatsAnOldLastFrame)
{
    const FinishCase c = GetParam();
    FakeTrackFiles files;
    TrackWriter writer("/p/screen.mov", true, files);
    writer.append(frame(1.0));
    if (c.last > 1.0)
        writer.append(frame(c.last));
    EXPECT_TRUE(runTask(writer.finish(c.end)));
    FakeTrackFile& file = *files.last;
    ASSERT_EQ(file.samples.size(), (c.last > 1.0 ? 2 : 1) + (c.repeated ? 1 : 0));
    if (c.repeated) {
        EXPECT_NEAR(file.samples.last().timing.presentationTime, c.end - 1.0 / 30, 1e-9);
        EXPECT_EQ(file.samples.last().image, file.samples[file.samples.size() - 2].image);
    }
    EXPECT_NEAR(*file.sessionEnd, c.sessionEnd, 1e-12);
    EXPECT_TRUE(file.markedFinished);
    EXPECT_TRUE(file.finishedWriting);
}

INSTANTIATE_TEST_SUITE_P(Ends, TrackWriterFinish,
                         testing::Values(FinishCase{"lastFrameTwoSecondsOld", 3.0, 5.0, true, 5.0},
                                         FinishCase{"lastFrameAtTheLimit", 3.0, 3.05, false, 3.05},
                                         FinishCase{"lastFrameJustPastTheLimit", 3.0, 3.0501, true, 3.0501},
                                         FinishCase{"endBeforeTheFirstFrame", 1.0, 0.5, false, 1.001}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackWriter, FinishFailuresBecomeErrors)
{
    {
        FakeTrackFiles files;
        TrackWriter writer("/p/screen.mov", true, files);
        writer.append(frame(0));
        files.last->takesSamples = false;
        EXPECT_EQ(thrownMessage([&] { writer.finishAndWait(2.0); }), "Could not finalize the last video frame.");
    }
    {
        FakeTrackFiles files;
        TrackWriter writer("/p/screen.mov", true, files);
        writer.append(frame(0));
        files.last->completes = false;
        EXPECT_EQ(thrownMessage([&] { runTask(writer.finish(0.01)); }), "The recording file could not be finalized.");
    }
    {
        FakeTrackFiles files;
        TrackWriter writer("/p/system.m4a", false, files);
        writer.append(audio(0));
        files.last->completes = false;
        files.last->reason = "The disk was removed.";
        EXPECT_EQ(thrownMessage([&] { writer.finishAndWait(1.0); }), "The disk was removed.");
    }
}

TEST(TrackWriter, AudioTracksGetNoRepeatedSample)
{
    FakeTrackFiles files;
    TrackWriter writer("/p/system.m4a", false, files);
    writer.append(audio(0));
    EXPECT_TRUE(writer.finishAndWait(4.0));
    EXPECT_EQ(files.last->samples.size(), 1);
    EXPECT_EQ(files.last->sessionEnd, 4.0);
}

TEST(Retime, MovesPresentationAndDecodeTimesButNotTheDuration)
{
    MediaSample sample = frame(10.0);
    sample.timing.duration = 0.5;
    sample.timing.decodeTime = 9.5;
    const MediaSample earlier = retime(sample, 2.5);
    EXPECT_DOUBLE_EQ(earlier.timing.presentationTime, 7.5);
    EXPECT_DOUBLE_EQ(*earlier.timing.decodeTime, 7.0);
    EXPECT_DOUBLE_EQ(earlier.timing.duration, 0.5);
    EXPECT_EQ(earlier.image, sample.image);

    const MediaSample later = retime(frame(10.0), -1.25);
    EXPECT_DOUBLE_EQ(later.timing.presentationTime, 11.25);
    EXPECT_FALSE(later.timing.decodeTime); // none stays none

    EXPECT_DOUBLE_EQ(retime(sample, 0).timing.presentationTime, 10.0);
    EXPECT_EQ(thrownMessage([&] { retime(sample, std::nan("")); }), "Could not synchronize a recorded frame (-22)");
}

} // namespace
