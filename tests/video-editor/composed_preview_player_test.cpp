// The preview player on real recordings: frames decoded and composed, sound through a real
// PulseAudio daemon of the test's own.

#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/audio_track_reader.h"
#include "platform/video_track_reader.h"
#include "platform/pulse/pulse_audio_output.h"
#include "support/pulse_test_daemon.h"
#include "support/test_clips.h"
#include "video-editor/composed_preview_player.h"
#include "video-editor/video_editor_fakes.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"
#include "video-editor/video_surface.h"
#include "video/video_composer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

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
        // The picture shown is the one of the clock's frame.
        EXPECT_NEAR(s.index * frame, s.clock, frame + 1e-3) << "frame " << s.index;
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
        for (const Shown& s : w.shown)
            EXPECT_NEAR(s.index * frame, s.clock, frame + 1e-3) << "frame " << s.index;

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

// Counts the video readers opened.
class CountingReaders final : public MediaReaders {
public:
    std::unique_ptr<VideoTrackReader> openVideo(const QString& path) override
    {
        ++videoOpens;
        return inner.openVideo(path);
    }
    std::unique_ptr<AudioTrackReader> openAudio(const QString& path, AudioReadFormat format) override
    {
        return inner.openAudio(path, format);
    }

    FfmpegMediaReaders inner;
    std::atomic<int> videoOpens{0};
};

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

} // namespace
