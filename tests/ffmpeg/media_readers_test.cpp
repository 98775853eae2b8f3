// The probe and the readers on files written the way the recorder writes them.
#include "model/kelv_error.h"
#include "platform/audio_track_reader.h"
#include "platform/caching_media_probe.h"
#include "platform/ffmpeg/ffmpeg_audio_track_reader.h"
#include "platform/ffmpeg/ffmpeg_media_input.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/ffmpeg/ffmpeg_video_frames.h"
#include "platform/video_track_reader.h"
#include "support/mp4_boxes.h"
#include "support/test_clips.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

class MediaReaders : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        FfmpegTrackFiles files;
        // 5 s at 30 frames per second: three fragments of at most 2 s.
        ASSERT_TRUE(TestClips::writeVideo(path("screen.mov"), {QSize(320, 180), 150, 30, 0}, files));
        ASSERT_TRUE(TestClips::writeAudio(path("microphone.m4a"), {3, 48000, 2, {{1, 2, 0.5}}}, files));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static QString path(const QString& name) { return folder->filePath(name); }

    static inline QTemporaryDir* folder = nullptr;
    FfmpegMediaProbe probe;
    FfmpegMediaReaders readers;
};

int indexAt(VideoTrackReader& reader)
{
    return TestClips::readIndex(reader.image(QRect(QPoint(0, 0), reader.size()), reader.size()));
}

TEST_F(MediaReaders, ProbeReadsTheFirstTrackOfEachType)
{
    const auto video = probe.firstTrack(path("screen.mov"), MediaType::video);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->naturalSize, QSizeF(320, 180));
    EXPECT_TRUE(video->preferredTransform.isIdentity());
    EXPECT_DOUBLE_EQ(video->start, 0);
    EXPECT_NEAR(video->duration, 5.0, 1.0 / 30);
    EXPECT_FALSE(probe.firstTrack(path("screen.mov"), MediaType::audio));

    const auto audio = probe.firstTrack(path("microphone.m4a"), MediaType::audio);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->sampleRate, 48000);
    EXPECT_EQ(audio->channels, 2);
    EXPECT_NEAR(audio->duration, 3.0, 0.05);
    EXPECT_FALSE(probe.firstTrack(path("microphone.m4a"), MediaType::video));
}

TEST_F(MediaReaders, SeeksShowTheExactFrame)
{
    const auto reader = readers.openVideo(path("screen.mov"));
    ASSERT_EQ(reader->size(), QSize(320, 180));
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> frame(0, 149);
    std::uniform_real_distribution<double> within(0.05, 0.95);
    for (int i = 0; i < 20; ++i) {
        const int expected = frame(random);
        const double t = (expected + within(random)) / 30;
        const auto shown = reader->seek(t);
        ASSERT_TRUE(shown) << t;
        EXPECT_NEAR(*shown, expected / 30.0, 1e-6) << t;
        EXPECT_EQ(indexAt(*reader), expected) << t;
    }
    // Exactly on a frame's time shows that frame; before the first, the first; past the
    // end, the last.
    EXPECT_EQ((reader->seek(40.0 / 30), indexAt(*reader)), 40);
    EXPECT_EQ((reader->seek(-3), indexAt(*reader)), 0);
    EXPECT_EQ((reader->seek(99), indexAt(*reader)), 149);
    EXPECT_EQ((reader->seek(std::nan("")), indexAt(*reader)), 0);
    // Decoding forward continues from the frame shown.
    reader->seek(10.5 / 30);
    for (int expected = 11; expected < 80; ++expected) {
        ASSERT_TRUE(reader->next());
        ASSERT_EQ(indexAt(*reader), expected);
    }
}

TEST_F(MediaReaders, CropAndScaleInOnePass)
{
    const auto reader = readers.openVideo(path("screen.mov"));
    ASSERT_TRUE(reader->seek(1.0));
    const QRect patch = TestClips::patchRect(reader->size());
    // The patch, cropped out and doubled, keeps its colour within 3 levels everywhere but
    // near the edges, where scaling blends.
    const QImage picture = reader->image(patch, patch.size() * 2);
    ASSERT_EQ(picture.size(), patch.size() * 2);
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
    for (int y = 8; y < picture.height() - 8; y += 5) {
        for (int x = 8; x < picture.width() - 8; x += 5) {
            const QColor c = picture.pixelColor(x, y);
            ASSERT_LE(std::abs(c.red() - TestClips::patchColor.red()), 3) << x << "," << y;
            ASSERT_LE(std::abs(c.green() - TestClips::patchColor.green()), 3) << x << "," << y;
            ASSERT_LE(std::abs(c.blue() - TestClips::patchColor.blue()), 3) << x << "," << y;
            ASSERT_EQ(c.alpha(), 255);
        }
    }
    // A crop past the picture is clipped to it; an empty one or an empty size gives nothing.
    EXPECT_FALSE(reader->image(QRect(300, 160, 100, 100), QSize(20, 20)).isNull());
    EXPECT_TRUE(reader->image(QRect(400, 0, 10, 10), QSize(10, 10)).isNull());
    EXPECT_TRUE(reader->image(QRect(0, 0, 10, 10), QSize(0, 10)).isNull());
}

TEST_F(MediaReaders, AFileWithoutItsLastFragmentReadsToItsEnd)
{
    const QString cut = path("cut.mov");
    QFile::remove(cut);
    ASSERT_TRUE(QFile::copy(path("screen.mov"), cut));
    const auto fragments = Mp4Boxes::ofType(cut, "moof");
    ASSERT_GE(fragments.size(), 2);
    ASSERT_TRUE(QFile::resize(cut, fragments.last().offset));

    const auto video = probe.firstTrack(cut, MediaType::video);
    ASSERT_TRUE(video);
    const auto reader = readers.openVideo(cut);
    int expected = 0;
    while (reader->next()) {
        ASSERT_EQ(indexAt(*reader), expected);
        ++expected;
    }
    EXPECT_GE(expected, 60);
    EXPECT_LT(expected, 150);
    EXPECT_EQ((reader->seek(99), indexAt(*reader)), expected - 1);
}

TEST_F(MediaReaders, AudioComesAsPackedFloatOneDecodedFrameABuffer)
{
    const auto reader = readers.openAudio(path("microphone.m4a"));
    EXPECT_EQ(reader->sampleRate(), 48000);
    EXPECT_EQ(reader->channels(), 2);
    EXPECT_NEAR(reader->duration(), 3.0, 0.05);
    int buffers = 0;
    int whole = 0;
    double loudFrom = -1, loudTo = -1, last = -1;
    while (const auto buffer = reader->next()) {
        ++buffers;
        EXPECT_GT(buffer->time, last);
        last = buffer->time;
        // One AAC frame each; the file's edit list may shorten the first and the last.
        ASSERT_LE(buffer->samples.size(), 1024u * 2);
        ASSERT_EQ(buffer->samples.size() % 2, 0u);
        whole += buffer->samples.size() == 1024u * 2;
        const float peak = std::abs(*std::max_element(buffer->samples.begin(), buffer->samples.end(),
                                                      [](float a, float b) { return std::abs(a) < std::abs(b); }));
        if (peak > 0.25f) {
            if (loudFrom < 0)
                loudFrom = buffer->time;
            loudTo = buffer->time;
        }
    }
    EXPECT_NEAR(buffers, 3 * 48000 / 1024, 3);
    EXPECT_GE(whole, buffers - 2);
    // The tone sounds from 1 s to 2 s.
    EXPECT_NEAR(loudFrom, 1.0, 1024.0 / 48000 + 0.01);
    EXPECT_NEAR(loudTo, 2.0 - 1024.0 / 48000, 1024.0 / 48000 + 0.01);

    // Resampled to 16 kHz mono: the same length of sound.
    const auto mono = readers.openAudio(path("microphone.m4a"), {16000, 1});
    EXPECT_EQ(mono->sampleRate(), 16000);
    EXPECT_EQ(mono->channels(), 1);
    size_t samples = 0;
    while (const auto buffer = mono->next())
        samples += buffer->samples.size();
    EXPECT_NEAR(double(samples), 3.0 * 16000, 16000 * 0.05);
}

// A whole track read from its start: sample frames by their index on the file's clock.
struct Track {
    long long first = 0; // index of samples' first frame
    int channels = 1;
    std::vector<float> samples;

    float at(long long frame, int channel) const
    {
        return samples.at(size_t((frame - first) * channels + channel));
    }
    long long end() const { return first + (long long)(samples.size()) / channels; }
};

Track readAll(AudioTrackReader& reader)
{
    Track track;
    track.channels = reader.channels();
    bool started = false;
    while (const auto buffer = reader.next()) {
        if (!started)
            track.first = std::llround(buffer->time * reader.sampleRate());
        started = true;
        track.samples.insert(track.samples.end(), buffer->samples.begin(), buffer->samples.end());
    }
    return track;
}

// The next `frames` sample frames the reader gives, with the time of the first.
Track readSome(AudioTrackReader& reader, long long frames)
{
    Track some;
    some.channels = reader.channels();
    bool started = false;
    while ((long long)(some.samples.size()) < frames * some.channels) {
        const auto buffer = reader.next();
        if (!buffer)
            break;
        if (!started)
            some.first = std::llround(buffer->time * reader.sampleRate());
        started = true;
        some.samples.insert(some.samples.end(), buffer->samples.begin(), buffer->samples.end());
    }
    some.samples.resize(std::min(some.samples.size(), size_t(frames * some.channels)));
    return some;
}

float peakOf(const Track& track, long long from, long long to)
{
    float peak = 0;
    for (long long frame = std::max(from, track.first); frame < std::min(to, track.end()); ++frame)
        peak = std::max(peak, std::abs(track.at(frame, 0)));
    return peak;
}

TEST_F(MediaReaders, AnAudioSeekStartsWithTheSampleAskedFor)
{
    const auto whole = readers.openAudio(path("microphone.m4a"));
    const Track reference = readAll(*whole);
    ASSERT_GT(reference.end(), 2 * 48000);

    // Forward, back, off the sample grid, in the tone (where a decoder that has not settled
    // is heard), inside the first frame, at the very start.
    const auto reader = readers.openAudio(path("microphone.m4a"));
    for (const double to : {2.25, 1.5, 1.0, 0.5 + 7.0 / 48000, 1.7 + 5.0 / 48000, 1.0 - 0.3 / 48000, 2.9, 0.01, 0.0}) {
        SCOPED_TRACE(to);
        reader->seek(to);
        const Track read = readSome(*reader, 3000);
        EXPECT_EQ(read.first, std::llround(to * 48000));
        ASSERT_EQ(read.end(), std::min(read.first + 3000, reference.end()));
        int differ = 0;
        for (long long frame = read.first; frame < read.end(); ++frame)
            for (int c = 0; c < 2; ++c)
                differ += std::abs(read.at(frame, c) - reference.at(frame, c)) > 1e-5f;
        EXPECT_EQ(differ, 0) << "the samples are the ones read from the start";
    }

    // Before the first sample reading starts at it; after the last nothing comes.
    reader->seek(-3);
    const auto first = reader->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(std::llround(first->time * 48000), reference.first);
    reader->seek(60);
    EXPECT_FALSE(reader->next());
    reader->seek(1.5);
    ASSERT_TRUE(reader->next()) << "a reader that ran out seeks back";

    // Resampled, the tone still starts where it was written, at 1 s.
    const auto mono = readers.openAudio(path("microphone.m4a"), {16000, 1});
    mono->seek(0.99);
    const Track low = readSome(*mono, 480);
    EXPECT_NEAR(double(low.first) / 16000, 0.99, 1.0 / 16000);
    EXPECT_LT(peakOf(low, low.first, low.first + 150), 0.05f);
    EXPECT_GT(peakOf(low, low.first + 170, low.first + 330), 0.25f);
}

// An hour-long recording would take a while to write; ten minutes of 8 kHz sound, silent in
// the first half of every second and a tone in the second, show the same.
TEST(LongAudio, ASeekDecodesOnlyAroundTheTimeHowEverLongTheTrack)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("microphone.m4a"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {"-v", "error", "-y", "-f", "lavfi", "-i",
                                 "sine=f=440:r=8000:d=600,asetnsamples=n=80,volume=volume='3.2*gte(mod(t,1),0.5)':eval=frame",
                                 "-c:a", "aac", "-aac_coder", "fast", "-b:a", "24k", file}),
              0);
    FfmpegAudioTrackReader reader(file, {});
    ASSERT_EQ(reader.sampleRate(), 8000);
    // Each frame of the file is 1024 samples: reading from the start to the end would decode
    // about 4700 of them.
    struct Case {
        double to;
        double toneAfter; // seconds after the start where the tone comes in
    };
    for (const Case c : {Case{599.25, 0.25}, Case{3.3, 0.2}, Case{301.05, 0.45}, Case{599.6, 0}}) {
        SCOPED_TRACE(c.to);
        const long long before = reader.framesDecoded();
        reader.seek(c.to);
        const Track read = readSome(reader, 4000);
        // The half second read, and a few frames before the time for the decoder to settle.
        EXPECT_LE(reader.framesDecoded() - before, 4000 / 1024 + 1 + 8);
        EXPECT_EQ(read.first, std::llround(c.to * 8000));
        const long long tone = read.first + std::llround(c.toneAfter * 8000);
        // Silent up to the switch, within a millisecond, and sounding after it.
        EXPECT_LT(peakOf(read, read.first, tone - 8), 0.02f);
        EXPECT_GT(peakOf(read, tone + 8, tone + 400), 0.3f);
    }
    reader.seek(599.9);
    const Track last = readSome(reader, 8000);
    FfmpegAudioTrackReader whole(file, {});
    EXPECT_EQ(last.end(), readAll(whole).end()) << "the track ends where it ends read from the start";
}

TEST_F(MediaReaders, ThumbnailsTakeTheFirstFrameAtOrAfterTheTime)
{
    FfmpegVideoFrames frames;
    const QImage at = frames.frame(path("screen.mov"), 10.5 / 30, QSize(640, 640));
    ASSERT_EQ(at.size(), QSize(320, 180)); // never scaled up
    EXPECT_EQ(TestClips::readIndex(at), 11);
    EXPECT_EQ(TestClips::readIndex(frames.frame(path("screen.mov"), 12.0 / 30, QSize(640, 640))), 12);
    EXPECT_EQ(TestClips::readIndex(frames.frame(path("screen.mov"), 60, QSize(640, 640))), 149);
    EXPECT_EQ(frames.frame(path("screen.mov"), 1, QSize(160, 100)).size(), QSize(160, 90));
    EXPECT_TRUE(frames.frame(path("missing.mov"), 1, QSize(160, 100)).isNull());

    // A turned movie comes out upright, bounded as it is shown.
    ASSERT_TRUE(TestClips::quarterTurnedCopy(path("screen.mov"), path("turned.mov"), true));
    EXPECT_EQ(frames.frame(path("turned.mov"), 1, QSize(100, 100)).size(), QSize(56, 100));
}

TEST(MediaOrientation, QuarterTurnsAreExact)
{
    const QSizeF size(1920, 1080);
    EXPECT_EQ(FfmpegMediaInput::orientation(0, size), QTransform());
    EXPECT_EQ(FfmpegMediaInput::orientation(-90, size), QTransform(0, 1, -1, 0, 1080, 0)); // clockwise
    EXPECT_EQ(FfmpegMediaInput::orientation(90, size), QTransform(0, -1, 1, 0, 0, 1920));  // counter-clockwise
    EXPECT_EQ(FfmpegMediaInput::orientation(180, size), QTransform(-1, 0, 0, -1, 1920, 1080));
    EXPECT_EQ(FfmpegMediaInput::orientation(-180, size), QTransform(-1, 0, 0, -1, 1920, 1080));
    EXPECT_EQ(FfmpegMediaInput::orientation(270, size), QTransform(0, 1, -1, 0, 1080, 0));
    EXPECT_EQ(FfmpegMediaInput::orientation(std::nan(""), size), QTransform());
    // Each quarter turn keeps the picture at the origin.
    for (const double r : {-90.0, 90.0, 180.0})
        EXPECT_EQ(FfmpegMediaInput::orientation(r, size).mapRect(QRectF(QPointF(), size)).topLeft(), QPointF(0, 0)) << r;
}

TEST_F(MediaReaders, TheProbeCacheRereadsAChangedFile)
{
    struct Counting : MediaProbe {
        MediaProbe& inner;
        int calls = 0;
        explicit Counting(MediaProbe& i) : inner(i) {}
        std::optional<MediaTrackInfo> firstTrack(const QString& p, MediaType t) override
        {
            ++calls;
            return inner.firstTrack(p, t);
        }
    } counting(probe);
    CachingMediaProbe cache(counting);
    const QString copy = path("cached.mov");
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(path("screen.mov"), copy));
    const auto first = cache.firstTrack(copy, MediaType::video);
    EXPECT_EQ(cache.firstTrack(copy, MediaType::video), first);
    EXPECT_EQ(counting.calls, 1);
    EXPECT_FALSE(cache.firstTrack(copy, MediaType::audio)); // another question, asked once
    EXPECT_FALSE(cache.firstTrack(copy, MediaType::audio));
    EXPECT_EQ(counting.calls, 2);

    // Other content: read again, and the failure is not kept.
    QFile text(copy);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
    text.write("no longer a movie\n");
    text.close();
    EXPECT_THROW(cache.firstTrack(copy, MediaType::video), KelvError);
    EXPECT_THROW(cache.firstTrack(copy, MediaType::video), KelvError);
    EXPECT_EQ(counting.calls, 4);
}

// Damaged and foreign files end in a sentence or in fewer frames, never in a crash or a
// hang. The sanitizer build runs these too.
class BadMedia : public MediaReaders {
protected:
    // Reads everything the file offers through every reader.
    void readAll(const QString& file)
    {
        try {
            probe.firstTrack(file, MediaType::video);
            probe.firstTrack(file, MediaType::audio);
        } catch (const KelvError& error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
        try {
            const auto video = readers.openVideo(file);
            int frames = 0;
            while (video->next() && frames < 1000) {
                video->image(QRect(QPoint(0, 0), video->size()), QSize(64, 36));
                ++frames;
            }
            video->seek(2.5);
            video->image(QRect(10, 10, 100, 50), QSize(33, 17));
            video->seek(0.1);
        } catch (const KelvError& error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
        try {
            const auto audio = readers.openAudio(file, {16000, 1});
            int buffers = 0;
            audio->seek(2.5);
            audio->next();
            audio->seek(0.2);
            while (audio->next() && buffers < 100000)
                ++buffers;
        } catch (const KelvError& error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
        FfmpegVideoFrames().frame(file, 1.0, QSize(80, 80));
    }
};

TEST_F(BadMedia, ForeignAndMissingFilesGiveASentence)
{
    QFile text(path("notes.mov"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("These are not the pictures you are looking for.\n");
    text.close();
    QFile empty(path("empty.m4a"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.mov")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder->path()).mkdir("folder.mov"));

    struct Case {
        const char* name;
        const char* sentence;
    };
    const Case cases[] = {
        {"missing.mov", "The media file “missing.mov” is missing."},
        {"pipe.mov", "The media file “pipe.mov” is not a regular file."},
        {"folder.mov", "The media file “folder.mov” is not a regular file."},
        {"notes.mov", "The media file “notes.mov” could not be read"},
        {"empty.m4a", "The media file “empty.m4a” could not be read"},
    };
    for (const Case& c : cases) {
        const QString file = path(c.name);
        try {
            probe.firstTrack(file, MediaType::video);
            ADD_FAILURE() << c.name;
        } catch (const KelvError& error) {
            EXPECT_THAT(error.message().toStdString(), testing::StartsWith(c.sentence));
        }
        EXPECT_THROW(readers.openVideo(file), KelvError) << c.name;
        EXPECT_THROW(readers.openAudio(file), KelvError) << c.name;
        EXPECT_TRUE(FfmpegVideoFrames().frame(file, 0, QSize(10, 10)).isNull()) << c.name;
    }
    try {
        readers.openVideo(path("microphone.m4a"));
        ADD_FAILURE();
    } catch (const KelvError& error) {
        EXPECT_EQ(error.message(), "The media file “microphone.m4a” has no video track.");
    }
    EXPECT_THROW(readers.openAudio(path("screen.mov")), KelvError);
}

TEST_F(BadMedia, TruncatedAndBitFlippedClipsAreReadAsFarAsTheyGo)
{
    std::mt19937 random(44);
    for (const QString name : {"screen.mov", "microphone.m4a"}) {
        QFile source(path(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        for (int variant = 0; variant < 12; ++variant) {
            QByteArray damaged = bytes;
            if (variant < 4) {
                damaged.truncate(int(qint64(bytes.size()) * (variant + 1) / 5));
            } else {
                std::uniform_int_distribution<int> at(0, int(bytes.size()) - 1);
                for (int flips = 0; flips < (variant - 3) * 6; ++flips)
                    damaged[at(random)] ^= char(1 << (flips % 8));
            }
            const QString file = path(QStringLiteral("damaged-%1-%2").arg(variant).arg(name));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(damaged);
            out.close();
            SCOPED_TRACE(file.toStdString());
            readAll(file);
        }
    }
}

// A program that is quitting: nothing more is read or converted, whatever was begun. In a
// process of its own, since it is for good.
TEST(QuittingProgram, AbandonedInputsReadAndConvertNothingMore)
{
    QTemporaryDir folder;
    const QString clip = folder.filePath("tall.mov");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x700:rate=10", "-t", "2",
                            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().constData();
    EXPECT_EXIT(
        {
            FfmpegMediaReaders readers;
            const auto reader = readers.openVideo(clip);
            const bool before = reader->seek(0.5).has_value() && !reader->image(QRect(0, 0, 320, 700), {320, 700}).isNull();
            FfmpegMediaInput::abandonAll();
            const bool converted = !reader->image(QRect(0, 0, 320, 700), {320, 700}).isNull();
            const bool read = reader->seek(1.5).has_value() && *reader->seek(1.5) > 1;
            std::exit(before && !converted && !read ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
