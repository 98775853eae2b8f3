// Tracks written through FFmpeg and read back with libavformat.
#include "capture/frame_cropper.h"
#include "capture/track_writer.h"
#include "decoded_track.h"
#include "support/media_files.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "support/run_task.h"
#include "support/thrown_message.h"
#include "synthetic_media.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cmath>

namespace {

constexpr double frameTime = 1.0 / 30.0;

// A queue long enough that no frame is skipped, so the counts below are exact.
FfmpegTrackFiles::Options roomyQueue()
{
    FfmpegTrackFiles::Options options;
    options.videoQueueFrames = 10000;
    return options;
}

class TrackWriterEncoding : public testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // `count` frames at 30 per second from `start`.
    void writeFrames(TrackWriter& writer, int count, double start, int width = 320, int height = 180)
    {
        for (int i = 0; i < count; ++i)
            writer.append(MediaSample::video(SyntheticMedia::screenFrame(width, height, i), start + i * frameTime));
    }

    QTemporaryDir dir;
    FfmpegTrackFiles files{roomyQueue()};
};

QRgb centre(const QImage& image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST_F(TrackWriterEncoding, VideoIsH264WithoutReorderingAndLastsUntilTheEnd)
{
    TrackWriter writer(path("screen.mov"), true, files);
    writeFrames(writer, 150, 10.0, 640, 360);
    ASSERT_TRUE(runTask(writer.finish(10.0 + 5.0), 60000));
    EXPECT_EQ(writer.first(), 10.0);
    EXPECT_EQ(writer.frames(), 150);
    EXPECT_EQ(writer.dropped(), 0);

    const DecodedTrack track = decodeTrack(path("screen.mov"));
    EXPECT_TRUE(track.readToEnd);
    EXPECT_THAT(track.format.toStdString(), testing::HasSubstr("mov"));
    EXPECT_EQ(track.codec, "h264");
    EXPECT_EQ(track.width, 640);
    EXPECT_EQ(track.height, 360);
    EXPECT_FALSE(track.hasBFrames);
    for (const auto& picture : track.pictures)
        EXPECT_THAT(picture.type, testing::AnyOf('I', 'P')) << picture.pts;
    EXPECT_LE(track.longestKeyFrameGap(), 60);
    EXPECT_EQ(track.colorPrimaries, 1); // BT.709
    EXPECT_EQ(track.colorTransfer, 1);
    EXPECT_EQ(track.colorSpace, 6); // the BT.601 matrix the frames are converted with
    // The file's clock starts at the first frame.
    ASSERT_FALSE(track.packets.empty());
    EXPECT_DOUBLE_EQ(track.packets.front().pts, 0.0);
    EXPECT_NEAR(track.end(), 5.0, frameTime);
}

TEST_F(TrackWriterEncoding, KeyFramesComeAtLeastEverySixtyFramesOfStillContent)
{
    TrackWriter writer(path("screen.mov"), true, files);
    const QImage still = SyntheticMedia::screenFrame(320, 180, 0);
    for (int i = 0; i < 200; ++i)
        writer.append(MediaSample::video(still, i * frameTime));
    ASSERT_TRUE(writer.finishAndWait(200 * frameTime));

    const DecodedTrack track = decodeTrack(path("screen.mov"));
    EXPECT_EQ(track.packets.size(), 200u);
    EXPECT_LE(track.longestKeyFrameGap(), 60);
    EXPECT_GE(std::count_if(track.packets.begin(), track.packets.end(), [](const auto& p) { return p.key; }), 4);
}

struct EndCase {
    const char* name;
    double lastFrameAge; // seconds between the last frame and the end
    bool repeated;
};

class LastFrameAtTheEnd : public TrackWriterEncoding, public testing::WithParamInterface<EndCase> {};

TEST_P(LastFrameAtTheEnd, IsRepeatedOnlyWhenOlderThanAFewHundredths)
{
    const EndCase c = GetParam();
    TrackWriter writer(path("screen.mov"), true, files);
    // Ten dark frames, the last of them light.
    for (int i = 0; i < 10; ++i)
        writer.append(MediaSample::video(SyntheticMedia::screenFrame(320, 180, i, i == 9 ? Qt::white : Qt::darkGray),
                                         i * frameTime));
    const double last = 9 * frameTime;
    const double end = last + c.lastFrameAge;
    ASSERT_TRUE(writer.finishAndWait(end));

    const DecodedTrack track = decodeTrack(path("screen.mov"), true);
    ASSERT_EQ(track.pictures.size(), c.repeated ? 11u : 10u);
    EXPECT_NEAR(track.end(), end, 1e-3);
    if (c.repeated) {
        EXPECT_NEAR(track.pictures.back().pts, end - frameTime, 1e-3);
        EXPECT_TRUE(near(track.pictures.back().image.pixel(2, 2), track.pictures[9].image.pixel(2, 2)));
    }
    EXPECT_TRUE(near(track.pictures.back().image.pixel(2, 2), qRgb(255, 255, 255)));
}

INSTANTIATE_TEST_SUITE_P(Ages, LastFrameAtTheEnd,
                         testing::Values(EndCase{"twoSeconds", 2.0, true}, EndCase{"exactlyTheLimit", 0.05, false},
                                         EndCase{"oneFrame", frameTime, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A track with frame slots has a frame in every slot however late its frames come: the slots
// a late frame passed over hold the frame before it, and the last frame fills the slots to
// the end. Frames that come a little off their slot are not doubled.
TEST_F(TrackWriterEncoding, SlotsALateFrameLeftEmptyRepeatTheFrameBefore)
{
    struct Case {
        const char* name;
        std::vector<double> times; // where the frames come, in slots from the first
        double end;                // in slots
    };
    const Case cases[] = {
        {"every slot", {0, 1, 2, 3, 4, 5}, 6},
        {"a few slots late", {0, 1, 5, 6}, 7},
        {"a second and a half late", {0, 1, 2, 47, 48}, 49},
        {"a little off the slots", {0, 1.3, 2.2, 3.45, 4}, 5},
        {"the last frame long before the end", {0, 1, 2}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString("%1.mov").arg(c.name));
        TrackWriter writer(file, true, files, frameTime);
        for (size_t i = 0; i < c.times.size(); ++i)
            writer.append(MediaSample::video(SyntheticMedia::screenFrame(320, 180, int(i), i % 2 ? Qt::white : Qt::black),
                                             3.0 + c.times[i] * frameTime));
        ASSERT_TRUE(writer.finishAndWait(3.0 + c.end * frameTime));

        const DecodedTrack track = decodeTrack(file, true);
        ASSERT_TRUE(track.readToEnd);
        EXPECT_NEAR(track.end(), c.end * frameTime, 1e-3);
        ASSERT_EQ(int(track.pictures.size()), int(std::lround(c.end)));
        size_t shown = 0; // the frame each picture should show
        for (size_t p = 0; p < track.pictures.size(); ++p) {
            const double slot = track.pictures[p].pts / frameTime;
            EXPECT_NEAR(slot, p, 0.5) << p;
            while (shown + 1 < c.times.size() && c.times[shown + 1] <= slot + 1e-6)
                ++shown;
            EXPECT_TRUE(near(track.pictures[p].image.pixel(2, 2), shown % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0)))
                << p;
        }
    }
}

TEST_F(TrackWriterEncoding, EndBeforeTheFirstFrameEndsJustAfterIt)
{
    TrackWriter writer(path("screen.mov"), true, files);
    writeFrames(writer, 1, 4.0);
    ASSERT_TRUE(writer.finishAndWait(3.0));
    const DecodedTrack track = decodeTrack(path("screen.mov"));
    ASSERT_EQ(track.packets.size(), 1u);
    EXPECT_NEAR(track.end(), 0.001, 1e-4);
}

TEST_F(TrackWriterEncoding, FramesAreFittedToTheTracksEvenSize)
{
    TrackWriter writer(path("screen.mov"), true, files);
    // An odd first frame sets an even track; a later frame of another size is scaled to it.
    writeFrames(writer, 5, 0, 641, 361);
    QImage bigger(1280, 720, QImage::Format_ARGB32_Premultiplied);
    bigger.fill(QColor(30, 90, 220));
    writer.append(MediaSample::video(bigger, 5 * frameTime));
    ASSERT_TRUE(writer.finishAndWait(6 * frameTime));
    const DecodedTrack track = decodeTrack(path("screen.mov"), true);
    EXPECT_EQ(track.width, 640);
    EXPECT_EQ(track.height, 360);
    ASSERT_EQ(track.pictures.size(), 6u);
    EXPECT_TRUE(near(centre(track.pictures.back().image), qRgb(30, 90, 220), 6));
}

TEST_F(TrackWriterEncoding, ColoursSurviveTheRoundTrip)
{
    TrackWriter writer(path("screen.mov"), true, files);
    const QList<QColor> colours{QColor(200, 40, 40), QColor(40, 180, 60), QColor(30, 90, 220), QColor(250, 250, 250)};
    for (int i = 0; i < colours.size(); ++i) {
        QImage frame(320, 180, QImage::Format_ARGB32_Premultiplied);
        frame.fill(colours[i]);
        writer.append(MediaSample::video(frame, i * 0.5));
    }
    ASSERT_TRUE(writer.finishAndWait(1.5 + frameTime));
    const DecodedTrack track = decodeTrack(path("screen.mov"), true);
    ASSERT_EQ(track.pictures.size(), 4u);
    for (int i = 0; i < colours.size(); ++i)
        EXPECT_TRUE(near(centre(track.pictures[i].image), colours[i].rgb(), 6))
            << i << ": " << std::hex << centre(track.pictures[i].image);
}

TEST_F(TrackWriterEncoding, CroppedWindowFramesKeepTheirPart)
{
    // A window whose top half is red and bottom half blue; the recording keeps the top half.
    QImage window(800, 600, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::blue);
    QPainter(&window).fillRect(0, 0, 800, 300, Qt::red);
    FrameCropper cropper(QRectF(0, 0, 1, 0.5), QSizeF(400, 150));
    TrackWriter writer(path("screen.mov"), true, files);
    for (int i = 0; i < 3; ++i)
        writer.append(cropper.crop(MediaSample::video(window, i * frameTime)));
    ASSERT_TRUE(writer.finishAndWait(3 * frameTime));

    const DecodedTrack track = decodeTrack(path("screen.mov"), true);
    EXPECT_EQ(track.width, 400);
    EXPECT_EQ(track.height, 150);
    ASSERT_EQ(track.pictures.size(), 3u);
    EXPECT_TRUE(near(track.pictures[2].image.pixel(10, 140), qRgb(255, 0, 0), 20));
}

TEST_F(TrackWriterEncoding, FramesTheEncoderCannotTakeAreSkippedAndCounted)
{
    FfmpegTrackFiles::Options options;
    options.videoQueueFrames = 1;
    FfmpegTrackFiles tight(options);
    TrackWriter writer(path("screen.mov"), true, tight);
    const QImage still = SyntheticMedia::screenFrame(1920, 1080, 0);
    // Handed on far faster than 1080p can be encoded.
    for (int i = 0; i < 60; ++i)
        writer.append(MediaSample::video(still, i * frameTime));
    ASSERT_TRUE(writer.finishAndWait(60 * frameTime));
    EXPECT_GT(writer.dropped(), 0);
    EXPECT_EQ(writer.frames() + writer.dropped(), 60);
    EXPECT_TRUE(writer.dropWarning());

    const DecodedTrack track = decodeTrack(path("screen.mov"));
    EXPECT_TRUE(track.readToEnd);
    // What was taken is all there, the last frame repeated when it came early.
    EXPECT_GE(track.packets.size(), size_t(writer.frames()));
    EXPECT_LE(track.packets.size(), size_t(writer.frames() + 1));
    EXPECT_NEAR(track.end(), 2.0, 1e-3);
}

TEST_F(TrackWriterEncoding, FullDiskIsReportedWithTheSystemsReason)
{
    // Every write to the track file fails as on a full disk.
    ASSERT_TRUE(QFile::link("/dev/full", path("screen.mov")));
    TrackWriter writer(path("screen.mov"), true, files);
    const std::optional<QString> message = thrownMessage([&] {
        writeFrames(writer, 90, 0);
        writer.finishAndWait(3.0);
    });
    ASSERT_TRUE(message);
    EXPECT_THAT(message->toStdString(), testing::HasSubstr("screen.mov"));
    EXPECT_THAT(message->toStdString(), testing::HasSubstr("No space left on device"));
}

TEST_F(TrackWriterEncoding, TrackWithoutSamplesLeavesNoFile)
{
    TrackWriter writer(path("camera.mov"), true, files);
    MediaSample notReady = MediaSample::video(SyntheticMedia::screenFrame(320, 180, 0), 0);
    notReady.dataReady = false;
    writer.append(notReady);
    EXPECT_FALSE(writer.finishAndWait(1.0));
    EXPECT_FALSE(QFile::exists(path("camera.mov")));
}

struct AudioCase {
    const char* name;
    AudioFormat source;
    int channels; // in the file
};

class AudioTrack : public TrackWriterEncoding, public testing::WithParamInterface<AudioCase> {};

TEST_P(AudioTrack, IsAacAtTheSourceRateWithAtMostTwoChannels)
{
    const AudioCase c = GetParam();
    const AudioFormat format = c.source;
    TrackWriter writer(path("microphone.m4a"), false, files);
    // Three seconds in runs of 480 frames, whose own times wobble; silent for the first half second.
    const qint64 run = 480;
    const qint64 total = 3 * format.sampleRate;
    for (qint64 at = 0; at < total; at += run) {
        const double jitter = (at / run) % 2 ? 0.002 : -0.002;
        writer.append(SyntheticMedia::tone(format, run, at, 2.0 + double(at) / format.sampleRate + jitter,
                                           format.sampleRate / 2));
    }
    ASSERT_TRUE(writer.first());
    const double end = *writer.first() + double(total) / format.sampleRate;
    ASSERT_TRUE(writer.finishAndWait(end));

    const DecodedTrack track = decodeTrack(path("microphone.m4a"));
    EXPECT_TRUE(track.readToEnd);
    EXPECT_EQ(track.codec, "aac");
    EXPECT_EQ(track.profile, 1); // AAC-LC
    EXPECT_EQ(track.sampleRate, format.sampleRate);
    EXPECT_EQ(track.channels, c.channels);
    // The file states its length exactly; decoders may add the padding of the last AAC block.
    EXPECT_NEAR(track.end(), 3.0, 1e-3);
    const double aacBlock = 1024.0 / format.sampleRate;
    const double decodedEnd =
        track.firstSampleTime + double(track.samples.size() / size_t(track.channels)) / track.sampleRate;
    EXPECT_GE(decodedEnd, 3.0 - 1e-3);
    EXPECT_LE(decodedEnd, 3.0 + aacBlock);
    // The encoder's priming is not in the file: every reader starts the sound at the track's
    // zero, and the tone starts where it started.
    EXPECT_NEAR(track.start, 0.0, 1e-3);
    EXPECT_NEAR(track.firstSampleTime, 0.0, 1e-3);
    EXPECT_NEAR(MediaFiles::probedStart(path("microphone.m4a")), 0.0, 1e-3);
    EXPECT_NEAR(track.onset(), 0.5, 0.003);
}

INSTANTIATE_TEST_SUITE_P(Sources, AudioTrack,
                         testing::Values(AudioCase{"mono48k", {48000, 1, AudioFormat::SampleType::float32}, 1},
                                         AudioCase{"stereo44k", {44100, 2, AudioFormat::SampleType::int16}, 2},
                                         AudioCase{"sixChannels", {48000, 6, AudioFormat::SampleType::int32}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A busy machine can make a sound device lose a stretch of sound; what follows keeps its own
// time, with silence where the lost sound was, so the sound stays in step with the picture
// and lasts to the end. Timing wobbles of a few milliseconds stay seamless.
TEST_F(TrackWriterEncoding, SoundAfterALostStretchKeepsItsTime)
{
    const AudioFormat format{48000, 1, AudioFormat::SampleType::float32};
    struct Case {
        const char* name;
        double lost; // seconds lost from 1.0 s on
        bool silent; // the file has silence there
    };
    const Case cases[] = {
        {"a tenth of a second", 0.1, true},
        {"a fifth of a second", 0.2, true},
        {"seven tenths of a second", 0.7, true},
        {"a few milliseconds", 0.006, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString("%1.m4a").arg(c.name));
        TrackWriter writer(file, false, files);
        const qint64 run = 480;
        const qint64 holeStart = format.sampleRate; // 1.0 s
        const qint64 holeEnd = holeStart + std::llround(c.lost * format.sampleRate);
        for (qint64 at = 0; at < 3 * format.sampleRate; at += run) {
            if (at + run > holeStart && at < holeEnd)
                continue;
            writer.append(SyntheticMedia::tone(format, run, at, 5.0 + double(at) / format.sampleRate));
        }
        ASSERT_TRUE(writer.finishAndWait(5.0 + 3.0));

        const DecodedTrack track = decodeTrack(file);
        EXPECT_NEAR(track.end(), 3.0, 1e-3);
        const auto loudest = [&](double from, double to) {
            float peak = 0;
            for (qint64 i = std::llround(from * track.sampleRate); i < std::llround(to * track.sampleRate); ++i)
                peak = std::max(peak, std::abs(track.samples[size_t(i)]));
            return peak;
        };
        ASSERT_GE(double(track.samples.size()) / track.sampleRate, 2.99);
        EXPECT_GT(loudest(0.9, 0.98), 0.1f);
        EXPECT_GT(loudest(2.9, 2.99), 0.1f);
        if (c.silent) {
            // Cut at whole runs, and the encoder smears a few milliseconds at the edges.
            EXPECT_LT(loudest(1.02, 1.0 + c.lost - 0.02), 0.01f);
            EXPECT_GT(loudest(1.0 + c.lost + 0.02, 1.0 + c.lost + 0.08), 0.1f);
        }
    }
}

TEST_F(TrackWriterEncoding, AudioFormatChangeStopsTheTrackWhereItWas)
{
    const AudioFormat first{48000, 1, AudioFormat::SampleType::float32};
    const AudioFormat other{44100, 2, AudioFormat::SampleType::float32};
    TrackWriter writer(path("microphone.m4a"), false, files);
    for (int i = 0; i < 100; ++i)
        writer.append(SyntheticMedia::tone(first, 480, i * 480, i * 0.01));
    EXPECT_EQ(thrownMessage([&] { writer.append(SyntheticMedia::tone(other, 441, 0, 1.0)); }),
              "The audio input format changed. Stop and start a new recording after changing audio devices.");
    EXPECT_EQ(writer.audioFormat(), first);
    EXPECT_EQ(writer.frames(), 100);
    ASSERT_TRUE(writer.finishAndWait(1.0));
    const DecodedTrack track = decodeTrack(path("microphone.m4a"));
    EXPECT_EQ(track.sampleRate, 48000);
    EXPECT_EQ(track.channels, 1);
    EXPECT_NEAR(track.end(), 1.0, 1e-3);
}

} // namespace
