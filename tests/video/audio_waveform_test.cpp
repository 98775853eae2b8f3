#include "video/audio_waveform.h"

#include "platform/audio_track_reader.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/media_readers.h"
#include "platform/video_track_reader.h"
#include "support/run_task.h"
#include "support/test_clips.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>

namespace {

constexpr float nanf = std::numeric_limits<float>::quiet_NaN();

// Buffers handed out as listed.
class ListedReader : public AudioTrackReader {
public:
    explicit ListedReader(std::deque<AudioBuffer> buffers, double duration = 10)
        : buffers_(std::move(buffers)), duration_(duration)
    {
    }
    int sampleRate() const override { return 48000; }
    int channels() const override { return 1; }
    double duration() const override { return duration_; }
    std::optional<AudioBuffer> next() override
    {
        if (buffers_.empty())
            return std::nullopt;
        ++taken;
        AudioBuffer b = std::move(buffers_.front());
        buffers_.pop_front();
        return b;
    }
    void seek(double) override { ADD_FAILURE() << "a waveform reads straight through"; }
    int taken = 0;

private:
    std::deque<AudioBuffer> buffers_;
    double duration_;
};

AudioBuffer steady(double time, float value, int count = 1024)
{
    return {time, std::vector<float>(size_t(count), value)};
}

AudioBuffer square(double time, float amplitude, int count = 1024)
{
    AudioBuffer b{time, {}};
    for (int i = 0; i < count; ++i)
        b.samples.push_back(i % 2 ? amplitude : -amplitude);
    return b;
}

TEST(AudioWaveform, EachBufferRaisesTheBinItStartsIn)
{
    struct Case {
        const char* what;
        AudioBuffer buffer;
        int bin;
        float level;
    };
    const Case cases[] = {
        {"silence", steady(5, 0), 128, 0},
        {"full-scale square", square(0.5, 1), 12, 1},
        {"root mean square 0.1", square(2.0, 0.1f), 51, 0.3f},
        {"a burst late in the file", steady(9.99, 0.2f), 255, 0.6f},
        {"starting exactly at the end", steady(10, 0.2f), 255, 0.6f},
        {"starting far past the end", steady(1e300, 0.2f), 255, 0.6f},
        {"a negative start", steady(-0.02, 0.2f), 0, 0.6f},
        {"a hugely negative start", steady(-1e300, 0.2f), 0, 0.6f},
        {"samples that are not finite add nothing but count",
         AudioBuffer{1.0, {0.1f, nanf, 0.1f, std::numeric_limits<float>::infinity()}},
         25,
         3 * std::sqrt(0.02f / 4)},
    };
    for (const Case& c : cases) {
        ListedReader reader({c.buffer});
        const AudioWaveformData data = AudioWaveform::read(reader, 10);
        ASSERT_EQ(data.bins.size(), 256) << c.what;
        EXPECT_EQ(data.duration, 10) << c.what;
        for (int i = 0; i < 256; ++i)
            EXPECT_NEAR(data.bins[i], i == c.bin ? c.level : 0.0f, 1e-5) << c.what << " bin " << i;
    }
}

TEST(AudioWaveform, ABinKeepsItsLoudestBufferAndDamagedBuffersAreSkipped)
{
    ListedReader reader({steady(1.0, 0.1f), steady(1.005, 0.25f), steady(1.01, 0.05f),
                         AudioBuffer{1.03, {}},                              // no samples
                         steady(std::numeric_limits<double>::quiet_NaN(), 1), // no time
                         steady(std::numeric_limits<double>::infinity(), 1)});
    const AudioWaveformData data = AudioWaveform::read(reader, 10);
    EXPECT_FLOAT_EQ(data.bins[25], 0.75f);
    EXPECT_EQ(std::count(data.bins.begin(), data.bins.end(), 0.0f), 255);
}

TEST(AudioWaveform, ADurationNotAboveZeroGivesTheEmptyValue)
{
    for (const double d : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        ListedReader reader({steady(0, 0.5f)});
        EXPECT_EQ(AudioWaveform::read(reader, d), AudioWaveformData()) << d;
    }
}

TEST(AudioWaveform, AStopKeepsTheBinsReadSoFarAndTheFullDuration)
{
    std::deque<AudioBuffer> buffers;
    for (int i = 0; i < 256; ++i)
        buffers.push_back(steady(i * 10.0 / 256, 0.25f));
    // The stop comes while the 100th buffer is being read.
    struct Stopping : ListedReader {
        using ListedReader::ListedReader;
        std::stop_source stop;
        std::optional<AudioBuffer> next() override
        {
            if (taken == 99)
                stop.request_stop();
            return ListedReader::next();
        }
    } reader(buffers);
    const AudioWaveformData data = AudioWaveform::read(reader, 10, reader.stop.get_token());
    EXPECT_EQ(reader.taken, 100);
    EXPECT_EQ(data.duration, 10);
    ASSERT_EQ(data.bins.size(), 256);
    EXPECT_EQ(std::count(data.bins.begin(), data.bins.end(), 0.75f), 100);
    EXPECT_EQ(data.bins[99], 0.75f);
    EXPECT_EQ(data.bins[100], 0.0f);
}

// Real recordings, written as the recorder writes them.
class AudioWaveformFiles : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        FfmpegTrackFiles files;
        ASSERT_TRUE(TestClips::writeAudio(path("silence.m4a"), {4, 48000, 1, {}}, files));
        ASSERT_TRUE(TestClips::writeAudio(path("tones.m4a"),
                                          {8, 48000, 2, {{1, 2, 1, true, 200}, {4, 6, 0.1 * std::sqrt(2.0)}}}, files));
        ASSERT_TRUE(TestClips::writeVideo(path("screen.mov"), {QSize(160, 90), 30, 30, 0}, files));
        QFile text(path("notes.m4a"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not audio at all\n");
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static QString path(const QString& name) { return folder->filePath(name); }

    static inline QTemporaryDir* folder = nullptr;
    FfmpegMediaReaders readers;
};

TEST_F(AudioWaveformFiles, SilenceGivesZerosAndTheDuration)
{
    const AudioWaveformData data = runTask(AudioWaveform::load(path("silence.m4a"), readers));
    ASSERT_EQ(data.bins.size(), 256);
    EXPECT_NEAR(data.duration, 4, 0.05);
    EXPECT_EQ(std::count(data.bins.begin(), data.bins.end(), 0.0f), 256);
}

TEST_F(AudioWaveformFiles, TonesLandInTheirBins)
{
    const AudioWaveformData data = runTask(AudioWaveform::load(path("tones.m4a"), readers));
    ASSERT_EQ(data.bins.size(), 256);
    const double d = data.duration;
    EXPECT_NEAR(d, 8, 0.05);
    auto bin = [d](double t) { return int(t / d * 256); };
    // A full-scale square wave from 1 s to 2 s: level 1 (tripled and capped).
    for (int i = bin(1.05); i < bin(1.95); ++i)
        EXPECT_GE(data.bins[i], 0.99f) << i;
    // A sine of root mean square 0.1 from 4 s to 6 s: 0.3, as far as AAC keeps it.
    for (int i = bin(4.05); i < bin(5.95); ++i)
        EXPECT_NEAR(data.bins[i], 0.3f, 0.02f) << i;
    // Silence around them stays (nearly) 0.
    for (const double t : {0.5, 3.0, 7.0})
        EXPECT_LT(data.bins[bin(t)], 0.01f) << t;
}

TEST_F(AudioWaveformFiles, UnreadableFilesGiveTheEmptyValue)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.m4a")).constData(), 0600), 0);
    for (const char* name : {"screen.mov", "notes.m4a", "missing.m4a", "pipe.m4a"})
        EXPECT_EQ(runTask(AudioWaveform::load(path(name), readers)), AudioWaveformData()) << name;
}

// Hands out buffers until told to hold, then waits for the test.
class HeldReaders : public MediaReaders {
public:
    std::unique_ptr<VideoTrackReader> openVideo(const QString&) override { return nullptr; }
    std::unique_ptr<AudioTrackReader> openAudio(const QString&, AudioReadFormat) override
    {
        struct Reader : AudioTrackReader {
            HeldReaders& owner;
            explicit Reader(HeldReaders& o) : owner(o) {}
            int sampleRate() const override { return 48000; }
            int channels() const override { return 1; }
            double duration() const override { return 10; }
            std::optional<AudioBuffer> next() override
            {
                std::unique_lock lock(owner.mutex);
                if (++owner.taken == 50) {
                    owner.held = true;
                    owner.changed.notify_all();
                    owner.changed.wait(lock, [this] { return owner.released; });
                }
                if (owner.taken > 256)
                    return std::nullopt;
                return AudioBuffer{(owner.taken - 1) * 10.0 / 256, std::vector<float>(1024, 0.25f)};
            }
            void seek(double) override { ADD_FAILURE() << "a waveform reads straight through"; }
        };
        return std::make_unique<Reader>(*this);
    }
    void waitUntilHeld()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return held; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    int taken = 0;
    bool held = false;
    bool released = false;
};

TEST(AudioWaveformLoad, AStopPartWayGivesTheBinsSoFar)
{
    HeldReaders readers;
    std::stop_source stop;
    const Task<AudioWaveformData> load = AudioWaveform::load("held.m4a", readers, stop.get_token());
    readers.waitUntilHeld();
    stop.request_stop();
    readers.release();
    const AudioWaveformData data = runTask(load);
    EXPECT_EQ(data.duration, 10);
    EXPECT_EQ(std::count(data.bins.begin(), data.bins.end(), 0.75f), 50);
    EXPECT_EQ(readers.taken, 50);
}

TEST(AudioWaveformLoad, CancellingTheTaskStopsTheReading)
{
    HeldReaders readers;
    const Task<AudioWaveformData> load = AudioWaveform::load("held.m4a", readers);
    readers.waitUntilHeld();
    load.cancel();
    readers.release();
    ASSERT_TRUE(waitUntilDone(load, 60000));
    EXPECT_THROW(load.result(), TaskCancelled);
    EXPECT_EQ(readers.taken, 50);
}

} // namespace
