// The editor's preview on an edited 10 s recording (1080p30 screen with a key frame every 2 s,
// 720p camera in a corner, microphone, clicks, a caption): playing it through the sound
// server of the tests (frames shown per second and the share shown late), exact seeks to
// scattered times, and rebuilds from compose to the first frame. Beside it, the ffmpeg
// command decoding, scaling and overlaying the same two files as fast as it can. Run on two
// cores: taskset -c 0,1 bench_preview_playback_bench (KELVORAN_BENCH_SILENT=1 plays without the
// sound server, on the steady clock)
#include "model/capture_project.h"
#include "platform/caching_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/pulse/pulse_audio_output.h"
#include "support/pulse_test_daemon.h"
#include "support/test_clips.h"
#include "scrolling_screen_recording.h"
#include "video-editor/composed_preview_player.h"
#include "video/video_composer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int seconds = 10;
constexpr int rate = 30;

bool writeRecording(const QTemporaryDir& dir)
{
    FfmpegTrackFiles files;
    return writeScrollingScreen(dir.filePath("screen.mov"), seconds, rate) &&
           QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                        QStringLiteral("testsrc=size=1280x720:rate=30:duration=%1").arg(seconds),
                                        "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p",
                                        dir.filePath("camera.mov")}) == 0 &&
           TestClips::writeAudio(dir.filePath("microphone.m4a"), {double(seconds), 48000, 1, {{0, 10, 0.3}}}, files);
}

CaptureProject project()
{
    CaptureProject p("Bench", "video", 1920, 1080);
    p.duration = seconds;
    p.edits.end = seconds;
    p.screen = MediaFile{"screen.mov", 0};
    p.camera = MediaFile{"camera.mov", 0};
    p.microphone = MediaFile{"microphone.m4a", 0};
    p.edits.cues = {LayoutCue(0, CameraLayout::pip)};
    ClickEffects effects;
    effects.enabled = true;
    p.edits.clickEffects = effects;
    QList<RecordedClick> clicks;
    for (int i = 0; i < 10; ++i)
        clicks.append(RecordedClick{i + 0.5, 0.2 + 0.05 * i, 0.3 + 0.03 * i, 1});
    p.clicks = clicks;
    p.edits.captionsEnabled = true;
    p.edits.captions = QList<VideoCaption>{VideoCaption(0, seconds, QStringLiteral("A caption under the picture"))};
    return p;
}

// Runs the event loop until `done` holds or `limitMs` passed.
template <typename F>
bool waitFor(F done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Seeks and waits on the event loop; milliseconds, or -1 when it did not finish.
double timedSeek(ComposedPreviewPlayer& player, double to)
{
    std::optional<bool> finished;
    QElapsedTimer clock;
    clock.start();
    player.seek(to, [&](bool f) { finished = f; });
    waitFor([&] { return finished.has_value(); }, 10000);
    return finished.value_or(false) ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("writing the recording…\n");
    std::fflush(stdout);
    if (!writeRecording(dir)) {
        std::printf("the recording could not be written\n");
        return 1;
    }
    PulseTestDaemon pulse;
    std::printf("sound server: %s\n", pulse.problem().isEmpty() ? "the tests' PulseAudio" : qPrintable(pulse.problem()));
    PulseAudioOutput audio("Kelvoran bench");
    FfmpegMediaProbe files;
    CachingMediaProbe probe(files);
    FfmpegMediaReaders readers;
    ComposedPreviewPlayer player(readers, qEnvironmentVariableIsSet("KELVORAN_BENCH_SILENT") ? nullptr : &audio);
    const CaptureProject p = project();

    // Rebuild: compose, hand the item over, seek to the playhead, first frame on screen. An
    // edit leaves the playhead where it was; the first build opens every file.
    std::vector<double> rebuilds;
    double firstBuild = 0;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer clock;
        clock.start();
        const VideoCompositionResult result = VideoComposer::composeNow(probe, p, dir.path(), false, std::nullopt);
        player.replaceCurrentItem(VideoComposer::playerItem(result));
        std::optional<bool> finished;
        player.seek(3.3, [&](bool f) { finished = f; });
        waitFor([&] { return finished.has_value(); }, 10000);
        (i == 0 ? firstBuild : rebuilds.emplace_back()) = double(clock.nsecsElapsed()) / 1e6;
    }

    // Exact seeks to times scattered over the key-frame intervals.
    std::vector<double> seeks;
    for (int i = 0; i < 40; ++i) {
        const double to = std::fmod(i * 2.37 + 0.4, double(seconds) - 0.1);
        const double ms = timedSeek(player, to);
        if (ms >= 0)
            seeks.push_back(ms);
    }

    // Playback from the start to the end.
    timedSeek(player, 0);
    const ComposedPreviewPlayer::Counts before = player.counts();
    QElapsedTimer playing;
    playing.start();
    player.play();
    waitFor([&] { return player.currentTime() > 1; }, 10000);
    const bool sound = player.clockSource() == PreviewRenderAhead::Clock::sound;
    waitFor([&] { return player.rate() == 0; }, (seconds + 10) * 1000);
    const double elapsed = double(playing.nsecsElapsed()) / 1e9;
    const ComposedPreviewPlayer::Counts after = player.counts();
    const double shown = double(after.shown - before.shown);
    const double late = double(after.late - before.late);

    // The peer: ffmpeg decoding both files, scaling the camera and laying it over the screen.
    QElapsedTimer peerClock;
    peerClock.start();
    const int peer = QProcess::execute(
        "ffmpeg", {"-v", "error", "-threads", "2", "-i", dir.filePath("screen.mov"), "-i", dir.filePath("camera.mov"),
                   "-filter_complex", "[1:v]scale=576:324[c];[0:v][c]overlay=1300:700", "-f", "null", "-"});
    const double peerSeconds = double(peerClock.nsecsElapsed()) / 1e9;

    // The peer's exact seek: ffmpeg's accurate input seek to the same times, decoding both
    // files and laying one over the other for one frame (its start-up included).
    std::vector<double> peerSeeks;
    for (int i = 0; i < 10; ++i) {
        const QString to = QString::number(std::fmod(i * 2.37 + 0.4, double(seconds) - 0.1));
        QElapsedTimer clock;
        clock.start();
        if (QProcess::execute("ffmpeg", {"-v", "error", "-threads", "1", "-ss", to, "-i", dir.filePath("screen.mov"),
                                         "-ss", to, "-i", dir.filePath("camera.mov"), "-filter_complex",
                                         "[1:v]scale=576:324[c];[0:v][c]overlay=1300:700", "-frames:v", "1", "-f",
                                         "null", "-"}) == 0)
            peerSeeks.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    std::printf("playback: %.1f frames a second of recording shown (%g in %.2f s from play to the end, %s clock), "
                "%.2f %% late (%g of %g)\n",
                shown / seconds, shown, elapsed, sound ? "sound" : "steady", 100 * late / std::max(1.0, shown + late), late,
                shown + late);
    std::printf("exact seek: p50 %.1f ms, p95 %.1f ms, max %.1f ms (%zu seeks)\n", percentile(seeks, 0.5),
                percentile(seeks, 0.95), percentile(seeks, 1), seeks.size());
    std::printf("first build to first frame: %.1f ms; rebuild after an edit: p50 %.1f ms, p95 %.1f ms\n",
                firstBuild, percentile(rebuilds, 0.5), percentile(rebuilds, 0.95));
    if (!peerSeeks.empty())
        std::printf("peer ffmpeg exact seek, one frame of both files: p50 %.1f ms, p95 %.1f ms\n",
                    percentile(peerSeeks, 0.5), percentile(peerSeeks, 0.95));
    if (peer == 0)
        std::printf("peer ffmpeg decode + scale + overlay of the same files: %.1f frames a second (%.2f s)\n",
                    seconds * rate / peerSeconds, peerSeconds);
    return 0;
}
