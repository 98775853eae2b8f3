// The preview player on real recordings: frames decoded and composed, sound through a real
// PulseAudio daemon of the test's own.

#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_movie_files.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/audio_track_reader.h"
#include "platform/video_track_reader.h"
#include "platform/pulse/pulse_audio_output.h"
#include "support/pulse_test_daemon.h"
#include "support/tapped_audio_output.h"
#include "support/test_clips.h"
#include "video-editor/composed_preview_player.h"
#include "video-editor/video_editor_fakes.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"
#include "video-editor/video_surface.h"
#include "video/video_composer.h"
#include "video/video_export_session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double frameRate = 30;
constexpr double frame = 1 / frameRate;

// A 4 s recording: each screen frame shows its index; a tone all along.
class Recording {
public:
    Recording()
    {
        FfmpegTrackFiles files;
        EXPECT_TRUE(TestClips::writeVideo(dir.filePath("screen.mov"), {QSize(320, 180), 120, frameRate, 0}, files));
        TestClips::AudioClip tone;
        tone.duration = 4;
        tone.sounds = {TestClips::Sound{0, 4, 0.4}};
        EXPECT_TRUE(TestClips::writeAudio(dir.filePath("microphone.m4a"), tone, files));
        project = recordingOf(4);
        project.width = 320;
        project.height = 180;
        project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    }
    PlayerItem item()
    {
        FfmpegMediaProbe probe;
        return VideoComposer::playerItem(VideoComposer::composeNow(probe, project, dir.path(), false, std::nullopt));
    }

    QTemporaryDir dir;
    CaptureProject project;
};

// What a player showed: each picture's index and the clock when it came.
struct Shown {
    int index = -1;
    double clock = 0;
};

struct Watched {
    explicit Watched(AudioOutput* audio = nullptr) : player(readers, audio)
    {
        player.setPictureObserver([this](const QImage& picture) {
            shown.append(Shown{TestClips::readIndex(picture), player.currentTime()});
        });
    }
    // Seeks and waits for the answer.
    bool seek(double seconds)
    {
        std::optional<bool> finished;
        player.seek(seconds, [&](bool f) { finished = f; });
        if (!QTest::qWaitFor([&] { return finished.has_value(); }, 10000))
            return false;
        return *finished;
    }

    FfmpegMediaReaders readers;
    ComposedPreviewPlayer player;
    QList<Shown> shown;
};

// The threads of this process, less the idle ones of thread pools (the compose runs on one),
// which wait to be reused.
int threadCount()
{
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (name.open(QIODevice::ReadOnly) && !name.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

// Counts the video readers opened and the audio buffers read.
class CountingReaders final : public MediaReaders {
public:
    std::unique_ptr<VideoTrackReader> openVideo(const QString& path) override
    {
        ++videoOpens;
        return inner.openVideo(path);
    }
    std::unique_ptr<AudioTrackReader> openAudio(const QString& path, AudioReadFormat format) override
    {
        ++audioOpens;
        return std::make_unique<Counted>(inner.openAudio(path, format), audioBuffers);
    }

    FfmpegMediaReaders inner;
    std::atomic<int> videoOpens{0};
    std::atomic<int> audioOpens{0};
    std::atomic<long long> audioBuffers{0};

private:
    class Counted final : public AudioTrackReader {
    public:
        Counted(std::unique_ptr<AudioTrackReader> inner, std::atomic<long long>& buffers)
            : inner_(std::move(inner)), buffers_(buffers)
        {
        }
        int sampleRate() const override { return inner_->sampleRate(); }
        int channels() const override { return inner_->channels(); }
        double duration() const override { return inner_->duration(); }
        std::optional<AudioBuffer> next() override
        {
            ++buffers_;
            return inner_->next();
        }
        void seek(double seconds) override { inner_->seek(seconds); }

    private:
        std::unique_ptr<AudioTrackReader> inner_;
        std::atomic<long long>& buffers_;
    };
};

// Five minutes written by ffmpeg, small and quick: a picture at 10 frames a second, white
// in the second half of every second and black in the first, and a tone that sounds exactly
// while it is white.
class LongRecording {
public:
    static constexpr double length = 300;

    LongRecording()
    {
        const QString seconds = QString::number(length);
        written = QProcess::execute(QStringLiteral("ffmpeg"),
                                    {"-v", "error", "-y", "-f", "lavfi", "-i",
                                     "color=c=black:s=160x90:r=10:d=" + seconds +
                                         ",drawbox=w=160:h=90:color=white:t=fill:enable='gte(mod(t,1),0.5)'",
                                     "-c:v", "libx264", "-preset", "ultrafast", "-g", "20", "-pix_fmt", "yuv420p",
                                     dir.filePath("screen.mov")}) == 0 &&
                  QProcess::execute(QStringLiteral("ffmpeg"),
                                    {"-v", "error", "-y", "-f", "lavfi", "-i",
                                     "sine=f=440:r=48000:d=" + seconds +
                                         ",asetnsamples=n=480,volume=volume='3.2*gte(mod(t,1),0.5)':eval=frame",
                                     "-c:a", "aac", "-aac_coder", "fast", "-b:a", "32k", dir.filePath("microphone.m4a")}) == 0;
        project = recordingOf(length);
        project.width = 160;
        project.height = 90;
        project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    }
    PlayerItem item()
    {
        FfmpegMediaProbe probe;
        return VideoComposer::playerItem(VideoComposer::composeNow(probe, project, dir.path(), false, std::nullopt));
    }
    static bool whiteAt(double t) { return std::fmod(t, 1.0) >= 0.5; }

    QTemporaryDir dir;
    bool written = false;
    CaptureProject project;
};

bool isWhite(const QImage& picture)
{
    return !picture.isNull() && qGray(picture.pixel(picture.width() / 2, picture.height() / 2)) > 128;
}

float peakOf(const std::vector<float>& samples, long long from, long long to)
{
    float peak = 0;
    for (long long i = std::max(from, 0LL); i < std::min(to, (long long)(samples.size())); ++i)
        peak = std::max(peak, std::abs(samples[size_t(i)]));
    return peak;
}

TEST(ComposedPreviewPlayer, AnExactSeekShowsTheFrameAskedFor)
{
    Recording recording;
    Watched w;
    std::vector<PreviewPlayer::ItemStatus> statuses;
    w.player.setStatusObserver([&](PreviewPlayer::ItemStatus s) { statuses.push_back(s); });
    w.player.replaceCurrentItem(recording.item());
    QTRY_VERIFY(w.player.itemStatus() == PreviewPlayer::ItemStatus::readyToPlay);
    EXPECT_EQ(statuses, std::vector{PreviewPlayer::ItemStatus::readyToPlay});

    struct Case {
        double time;
        int index;
    };
    // The frame shown at a time is the last one at or before it, forward and back.
    for (const Case& c : {Case{1.5, 45}, Case{0.51, 15}, Case{3.2, 96}, Case{0, 0}, Case{2.999, 89}}) {
        SCOPED_TRACE(c.time);
        ASSERT_TRUE(w.seek(c.time));
        EXPECT_EQ(TestClips::readIndex(w.player.picture()), c.index);
        EXPECT_DOUBLE_EQ(w.player.currentTime(), c.time);
    }

    // A newer seek reports the older one unfinished.
    std::optional<bool> first;
    w.player.seek(1, [&](bool f) { first = f; });
    ASSERT_TRUE(w.seek(2));
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(*first);
    EXPECT_EQ(TestClips::readIndex(w.player.picture()), 60);
}

TEST(ComposedPreviewPlayer, FramesAdvanceWithTheSteadyClockWithoutSound)
{
    Recording recording;
    Watched w;
    QList<float> rates;
    w.player.setRateObserver([&](float r) { rates.append(r); });
    w.player.replaceCurrentItem(recording.item());
    ASSERT_TRUE(w.seek(0.5));
    w.shown.clear();
    w.player.play();
    EXPECT_EQ(w.player.rate(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(w.shown.size() >= 30, 10000);
    w.player.pause();
    EXPECT_EQ(w.player.clockSource(), PreviewRenderAhead::Clock::steady);

    int previous = -1;
    for (const Shown& s : w.shown) {
        ASSERT_GE(s.index, 0);
        EXPECT_GT(s.index, previous) << "frames only move forward";
        previous = s.index;
        // None comes before its time. How late one comes depends on the drawing thread
        // getting a core in time on a busy machine, so that is not judged here.
        EXPECT_GE(s.clock, s.index * frame - 1e-9) << "frame " << s.index << " came early";
    }
    EXPECT_EQ(rates, (QList<float>{1, 0}));
    const double stopped = w.player.currentTime();
    EXPECT_GT(stopped, 1.4);
    QTest::qWait(50); // paused, time holds still
    EXPECT_DOUBLE_EQ(w.player.currentTime(), stopped);
}

TEST(ComposedPreviewPlayer, PlaybackStopsAtTheEndOfTheItem)
{
    Recording recording;
    Watched w;
    w.player.replaceCurrentItem(recording.item());
    ASSERT_TRUE(w.seek(3.7));
    w.player.play();
    QTRY_VERIFY_WITH_TIMEOUT(w.player.rate() == 0, 5000);
    EXPECT_DOUBLE_EQ(w.player.currentTime(), 4);
    EXPECT_EQ(TestClips::readIndex(w.player.picture()), 119);
}

TEST(ComposedPreviewPlayer, TheSoundStreamKeepsTimeAndTheSteadyClockStandsInWithoutAServer)
{
    Recording recording;
    PulseTestDaemon pulse;
    ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
    {
        PulseAudioOutput audio("Kelvoran tests");
        Watched w(&audio);
        w.player.replaceCurrentItem(recording.item());
        ASSERT_TRUE(w.seek(0));
        w.shown.clear();
        w.player.play();
        QTRY_VERIFY_WITH_TIMEOUT(w.player.clockSource() == PreviewRenderAhead::Clock::sound, 5000);
        // The server lists our stream while it plays.
        QString inputs;
        ASSERT_TRUE(pulse.pactl({"list", "short", "sink-inputs"}, &inputs));
        EXPECT_FALSE(inputs.trimmed().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(w.shown.size() >= 20, 10000);
        EXPECT_EQ(w.player.clockSource(), PreviewRenderAhead::Clock::sound);
        // Against the sound's time, pictures only move forward and none comes before its
        // time. How late one comes depends on the drawing thread getting a core in time on a
        // busy machine, so that is not judged here.
        int previous = -1;
        for (const Shown& s : w.shown) {
            ASSERT_GE(s.index, 0);
            EXPECT_GT(s.index, previous) << "frames only move forward";
            previous = s.index;
            EXPECT_GE(s.clock, s.index * frame - 1e-9) << "frame " << s.index << " came early";
        }

        // The server goes away mid-play: time goes on by itself, without a word.
        pulse.kill();
        const double before = w.player.currentTime();
        QTRY_VERIFY_WITH_TIMEOUT(w.player.clockSource() == PreviewRenderAhead::Clock::steady, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(w.player.currentTime() > before + 0.3, 5000);
        EXPECT_NE(w.player.itemStatus(), PreviewPlayer::ItemStatus::failed);
    }
    {
        // No server at all from the start.
        PulseAudioOutput audio("Kelvoran tests");
        Watched w(&audio);
        w.player.replaceCurrentItem(recording.item());
        ASSERT_TRUE(w.seek(0));
        w.player.play();
        QTRY_VERIFY_WITH_TIMEOUT(w.player.currentTime() > 0.3, 5000);
        EXPECT_EQ(w.player.clockSource(), PreviewRenderAhead::Clock::steady);
    }
}

// The server may be slow to begin reading a stream; until it does, time must wait with the
// picture rather than run on and then stand still.
TEST(ComposedPreviewPlayer, TimeNeverRunsAheadOfTheSoundGivenToTheServer)
{
    Recording recording;
    PulseTestDaemon pulse;
    ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
    PulseAudioOutput server("Kelvoran tests");
    TappedAudioOutput audio(server);
    Watched w(&audio);
    w.player.replaceCurrentItem(recording.item());
    // The first start, and starts again from elsewhere.
    for (const double from : {0.0, 1.5, 0.5}) {
        SCOPED_TRACE(from);
        ASSERT_TRUE(w.seek(from));
        w.player.play();
        double ahead = -1;
        bool bySound = false;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     // Time first: what was given only grows meanwhile.
                                     const double time = w.player.currentTime();
                                     const double given = double(audio.lastStream().size()) / 48000;
                                     ahead = std::max(ahead, time - from - given);
                                     bySound = w.player.clockSource() == PreviewRenderAhead::Clock::sound;
                                     return time > from + 0.8;
                                 }()),
                                 10000);
        w.player.pause();
        EXPECT_TRUE(bySound);
        EXPECT_LT(ahead, 0.05) << "time ran ahead of the sound by " << ahead << " s";
    }
}

TEST(ComposedPreviewPlayer, ATrackThatBreaksFailsTheItemWithItsSentence)
{
    Recording recording;
    Watched w;
    const PlayerItem item = recording.item();
    ASSERT_TRUE(QFile::remove(recording.dir.filePath("screen.mov")));
    std::optional<bool> finished;
    w.player.replaceCurrentItem(item);
    w.player.seek(1, [&](bool f) { finished = f; });
    QTRY_VERIFY(w.player.itemStatus() == PreviewPlayer::ItemStatus::failed);
    ASSERT_TRUE(w.player.itemError().has_value());
    EXPECT_TRUE(w.player.itemError()->endsWith(u'.')) << w.player.itemError()->toStdString();
    ASSERT_TRUE(finished.has_value());
    EXPECT_FALSE(*finished);
    w.player.play();
    EXPECT_EQ(w.player.rate(), 0) << "a failed item does not play";
}

TEST(ComposedPreviewPlayer, ARebuiltItemReadsOnWithTheReadersOfTheLastOne)
{
    Recording recording;
    CountingReaders readers;
    ComposedPreviewPlayer player(readers, nullptr);
    const auto seek = [&player](double to) {
        std::optional<bool> finished;
        player.seek(to, [&](bool f) { finished = f; });
        return QTest::qWaitFor([&] { return finished.has_value(); }, 10000) && *finished;
    };
    player.replaceCurrentItem(recording.item());
    ASSERT_TRUE(seek(2));
    EXPECT_EQ(readers.videoOpens, 1);
    // An edit rebuilds the item from the same files, and the playhead stays.
    player.replaceCurrentItem(recording.item());
    ASSERT_TRUE(seek(2));
    EXPECT_EQ(readers.videoOpens, 1);
    EXPECT_EQ(TestClips::readIndex(player.picture()), 60);
    ASSERT_TRUE(seek(0.5));
    EXPECT_EQ(TestClips::readIndex(player.picture()), 15) << "the reused reader still seeks back";
}

TEST(ComposedPreviewPlayer, ClosingTheEditorMidPlayLeavesNoThreadBehind)
{
    Recording recording;
    FfmpegMediaProbe probe;
    PulseTestDaemon pulse;
    ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
    PulseAudioOutput audio("Kelvoran tests");
    FfmpegMediaReaders readers;
    // The sound output's own loop thread stays with it; it is started before counting.
    audio.open(48000, 2);
    const int before = threadCount();
    {
        auto host = std::make_unique<FakeVideoEditorHost>();
        host->folder = recording.dir.path();
        auto player = std::make_unique<ComposedPreviewPlayer>(readers, &audio);
        ComposedPreviewPlayer* playing = player.get();
        VideoEditorView view(std::move(host), std::move(player), recording.project);
        view.editor().setPreviewCompose([&probe](CaptureProject project, QString folder) {
            return VideoComposer::compose(probe, std::move(project), std::move(folder), false, std::nullopt, true);
        });
        view.resize(900, 700);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(!view.editor().loading(), 10000);
        view.editor().togglePlayback();
        QTRY_VERIFY_WITH_TIMEOUT(playing->counts().shown > 10, 10000);
        QTRY_COMPARE(view.videoSurface().picture().size(), QSize(320, 180));
        EXPECT_EQ(playing->clockSource(), PreviewRenderAhead::Clock::sound);
    }
    QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= before, 5000);
}

TEST(ComposedPreviewPlayer, PlayAfterASeekDeepIntoALongRecordingStartsWithTheSoundOfThatTime)
{
    LongRecording recording;
    ASSERT_TRUE(recording.written);
    PulseTestDaemon pulse;
    ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
    PulseAudioOutput server("Kelvoran tests");
    TappedAudioOutput audio(server);
    CountingReaders readers;
    ComposedPreviewPlayer player(readers, &audio);
    struct Picture {
        bool white;
        double clock;
        std::optional<double> heard; // the stream's position as the clock last read it
    };
    QList<Picture> pictures;
    player.setPictureObserver([&](const QImage& picture) {
        const double clock = player.currentTime();
        pictures.append(Picture{isWhite(picture), clock, audio.lastPlayed()});
    });
    player.replaceCurrentItem(recording.item());
    // Its sound file opens before the first play asks for it.
    QTRY_COMPARE_WITH_TIMEOUT(readers.audioOpens.load(), 1, 10000);

    // Near the end while the tone is off, then back to a moment it sounds, then to the first
    // second, which a reader read from the start would reach without a seek.
    for (const double to : {290.25, 12.7, 0.3}) {
        SCOPED_TRACE(to);
        std::optional<bool> finished;
        player.seek(to, [&](bool f) { finished = f; });
        QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), 10000);
        ASSERT_TRUE(*finished);
        const bool before = LongRecording::whiteAt(to);
        EXPECT_EQ(isWhite(player.picture()), before);
        const double switchTime = std::floor(to * 2 + 1) / 2;
        pictures.clear();
        const long long buffersBefore = readers.audioBuffers;
        player.play();
        // Played until the picture has switched and the sound past the switch was given.
        const size_t heardPast = size_t(std::llround((switchTime - to + 0.1) * 48000));
        QTRY_VERIFY_WITH_TIMEOUT(!pictures.isEmpty() && pictures.back().white != before &&
                                     audio.lastStream().size() > heardPast,
                                 10000);
        const bool bySound = player.clockSource() == PreviewRenderAhead::Clock::sound;
        const std::vector<float> sound = audio.lastStream();
        player.pause();
        EXPECT_TRUE(bySound);

        // Only the sound around the time was read, not the track up to it (about 47 buffers
        // a second), from the file opened once: opening a long file reads its whole index.
        EXPECT_LT(readers.audioBuffers - buffersBefore, 150);
        EXPECT_EQ(readers.audioOpens, 1);
        // The stream began with the sound of that time: as it was until the switch, and the
        // other way after it, to the millisecond.
        const long long switchAt = std::llround((switchTime - to) * 48000);
        const float first = peakOf(sound, 0, switchAt - 48);
        const float then = peakOf(sound, switchAt + 48, switchAt + 4800);
        EXPECT_GT(before ? first : then, 0.3f);
        EXPECT_LT(before ? then : first, 0.02f);

        // Time is the sound's: the position the stream reports, from the time sought. So no
        // picture came before its sound: until the switch is heard, each shows the time before.
        for (const Picture& p : pictures) {
            if (p.heard) {
                EXPECT_NEAR(p.clock, to + *p.heard, 1e-6);
            }
            if (p.clock < switchTime) {
                EXPECT_EQ(p.white, before) << "picture at " << p.clock;
            }
        }
    }
}

// A recording whose screen track claims a picture no recording has (16000 × 16000, the
// headers of a few hundred bytes) opens to the sentence that says so; nothing is decoded.
TEST(ComposedPreviewPlayer, ATrackLargerThanAnyRecordingIsRefusedBeforeItIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(TestClips::movieClaiming(dir.filePath("screen.mov"), QSize(16000, 16000)));
    FfmpegMediaProbe probe;
    CountingReaders readers;
    auto host = std::make_unique<FakeVideoEditorHost>();
    host->folder = dir.path();
    FakeVideoEditorHost& seen = *host;
    CaptureProject project = recordingOf(4);
    project.width = 1280;
    project.height = 720;
    auto player = std::make_unique<ComposedPreviewPlayer>(readers, nullptr);
    ComposedPreviewPlayer* shown = player.get();
    VideoEditorView view(std::move(host), std::move(player), project);
    view.editor().setPreviewCompose([&probe](CaptureProject project, QString folder) {
        return VideoComposer::compose(probe, std::move(project), std::move(folder), false, std::nullopt, true);
    });
    view.resize(900, 700);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(!seen.errors.isEmpty(), 10000);
    EXPECT_EQ(seen.errors, QStringList{"The screen track is too large to open (16000 × 16000 pixels)."});
    EXPECT_FALSE(view.editor().loading());
    EXPECT_EQ(readers.videoOpens, 0);
    EXPECT_TRUE(shown->picture().isNull());
}

// A recording larger than a large screen: the editor's preview composes its frames at the
// size of one, the track scaled as it is decoded, and shows the frames asked for; an export
// of the same recording is still written at the recording's own size.
TEST(ComposedPreviewPlayer, ARecordingLargerThanAScreenIsPreviewedAtAScreensSizeAndExportedWhole)
{
    const QSize size(2880, 1620);
    QTemporaryDir dir;
    FfmpegTrackFiles files;
    ASSERT_TRUE(TestClips::writeVideo(dir.filePath("screen.mov"), {size, 30, frameRate, 0}, files));
    CaptureProject project = recordingOf(1);
    project.width = size.width();
    project.height = size.height();
    FfmpegMediaProbe probe;
    FfmpegMediaReaders readers;
    auto host = std::make_unique<FakeVideoEditorHost>();
    host->folder = dir.path();
    FakeVideoEditorHost& seen = *host;
    auto player = std::make_unique<ComposedPreviewPlayer>(readers, nullptr);
    ComposedPreviewPlayer& shown = *player;
    VideoEditorView view(std::move(host), std::move(player), project);
    view.editor().setPreviewCompose([&probe](CaptureProject project, QString folder) {
        return VideoComposer::compose(probe, std::move(project), std::move(folder), false, std::nullopt, true);
    });
    view.resize(900, 700);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(!view.editor().loading() && !shown.picture().isNull(), 20000);
    EXPECT_TRUE(seen.errors.isEmpty()) << seen.errors.join(' ').toStdString();
    for (const int index : {15, 3}) {
        std::optional<bool> finished;
        shown.seek(index / frameRate, [&](bool f) { finished = f; });
        QTRY_VERIFY_WITH_TIMEOUT(finished.has_value(), 20000);
        ASSERT_TRUE(*finished);
        EXPECT_EQ(shown.picture().size(), QSize(2560, 1440));
        EXPECT_EQ(TestClips::readIndex(shown.picture()), index);
    }
    EXPECT_EQ(view.videoSurface().picture().size(), QSize(2560, 1440));

    const VideoCompositionResult exported =
        VideoComposer::composeNow(probe, project, dir.path(), true, VideoExportOptions());
    FfmpegMovieFiles movies;
    VideoExportSession(readers, movies).exportNow(exported, dir.filePath("export.mp4"));
    const std::optional<MediaTrackInfo> written = probe.firstTrack(dir.filePath("export.mp4"), MediaType::video);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->naturalSize, QSizeF(size));
}

} // namespace
