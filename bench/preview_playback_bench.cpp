// The editor's preview on an edited 10 s recording (1080p30 screen with a key frame every 2 s,
// 720p camera in a corner, microphone, clicks, a caption): playing it through the sound
// server of the tests (frames shown per second and the share shown late, and how long 10 s
// of it take once started), exact seeks to scattered times, and rebuilds from compose to the
// first frame. Then a 60-minute recording with sound, written by ffmpeg from lavfi sources
// (the picture turns white and a tone sounds in the second half of every second): from a
// seek anywhere in it until playback runs, how far the first sound and the pictures lie from
// their times, and 10 s of playback up to its end. Beside it, the ffmpeg command decoding,
// scaling and overlaying the same two files as fast as it can. Run on two cores:
// taskset -c 0,1 bench_preview_playback_bench (KELVORAN_BENCH_SILENT=1 plays without the
// sound server, on the steady clock)
#include "model/capture_project.h"
#include "platform/caching_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/pulse/pulse_audio_output.h"
#include "support/pulse_test_daemon.h"
#include "support/tapped_audio_output.h"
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
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

constexpr int seconds = 10;
constexpr int rate = 30;
constexpr int longSeconds = 3600;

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

// The long recording: a small picture that is white in the second half of every second and
// black in the first, and a 440 Hz tone (the sine source is at 1/8, so 0.4 at its peak) that
// sounds exactly while it is white.
bool writeLongRecording(const QTemporaryDir& dir)
{
    const QString length = QString::number(longSeconds);
    return QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                        "color=c=black:s=160x90:r=30:d=" + length +
                                            ",drawbox=w=160:h=90:color=white:t=fill:enable='gte(mod(t,1),0.5)'",
                                        "-c:v", "libx264", "-preset", "ultrafast", "-g", "60", "-pix_fmt", "yuv420p",
                                        dir.filePath("screen.mov")}) == 0 &&
           QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                        "sine=f=440:r=48000:d=" + length +
                                            ",asetnsamples=n=480,volume=volume='3.2*gte(mod(t,1),0.5)':eval=frame",
                                        "-ac", "1", "-c:a", "aac", "-aac_coder", "fast", "-b:a", "24k",
                                        dir.filePath("microphone.m4a")}) == 0;
}

CaptureProject longProject()
{
    CaptureProject p("Long bench", "video", 160, 90);
    p.duration = longSeconds;
    p.edits.end = longSeconds;
    p.screen = MediaFile{"screen.mov", 0};
    p.microphone = MediaFile{"microphone.m4a", 0};
    return p;
}

// Whether the long recording is white (and sounding) at `t`.
bool whiteAt(double t)
{
    return std::fmod(t, 1.0) >= 0.5;
}

// Where the tone first starts or stops in `samples` (48 kHz, the first at `start`), as a
// time; nothing when it does neither. Loudness is judged over a 2 ms window.
std::optional<double> firstSwitch(const std::vector<float>& samples, double start)
{
    constexpr size_t window = 96;
    std::optional<bool> sounding;
    for (size_t at = 0; at + window <= samples.size(); at += 1) {
        float peak = 0;
        for (size_t i = at; i < at + window; ++i)
            peak = std::max(peak, std::abs(samples[i]));
        const bool now = peak > 0.1f;
        if (!sounding) {
            sounding = now;
            continue;
        }
        if (now == *sounding)
            continue;
        // The window's edge that crossed the switch: its last sample when the tone started,
        // the one after its first when it stopped.
        const size_t edge = now ? at + window - 1 : at;
        return start + double(edge) / 48000.0;
    }
    return std::nullopt;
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

// One playback from where the player stands to the end of its item.
struct Run {
    double fromPlay = 0; // seconds from play() until it stopped at the end
    double running = 0;  // seconds from when time started to move until the end
    double pace = 0;     // seconds of the item a second, from 1 s in to 1 s before the end
    bool sound = false;  // the sound stream kept time
};

Run playToEnd(ComposedPreviewPlayer& player, double end)
{
    Run run;
    const double from = player.currentTime();
    QElapsedTimer clock;
    clock.start();
    player.play();
    std::optional<double> started;
    std::optional<std::pair<double, double>> early;
    std::pair<double, double> late{0, 0};
    double last = from;
    waitFor(
        [&] {
            const double host = double(clock.nsecsElapsed()) / 1e9;
            if (player.rate() == 0)
                return true;
            const double media = player.currentTime();
            // When time began to move, read back from the first moment it had.
            if (!started && media > from)
                started = host - (media - from);
            if (!early && media > from + 1) {
                early = {host, media};
                run.sound = player.clockSource() == PreviewRenderAhead::Clock::sound;
            }
            if (media < end - 1 && media > last)
                late = {host, media};
            last = media;
            return false;
        },
        120000);
    const double stopped = double(clock.nsecsElapsed()) / 1e9;
    run.fromPlay = stopped;
    run.running = stopped - started.value_or(0);
    // The pace between a second in and the last sample more than a second before the end.
    if (early && late.first > early->first + 1)
        run.pace = (late.second - early->second) / (late.first - early->first);
    return run;
}

bool isWhite(const QImage& picture)
{
    return !picture.isNull() && qGray(picture.pixel(picture.width() / 2, picture.height() / 2)) > 128;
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
    const Run run = playToEnd(player, seconds);
    const ComposedPreviewPlayer::Counts after = player.counts();
    const double shown = double(after.shown - before.shown);
    const double late = double(after.late - before.late);

    // The 60-minute recording: a seek anywhere, play once its picture is shown, until time
    // moves; then a second of playback to see the first sound and the pictures against it.
    QTemporaryDir longDir;
    std::printf("writing the 60-minute recording…\n");
    std::fflush(stdout);
    if (!writeLongRecording(longDir)) {
        std::printf("the 60-minute recording could not be written\n");
        return 1;
    }
    TappedAudioOutput tapped(audio, 96000); // the first two seconds
    ComposedPreviewPlayer longPlayer(readers, qEnvironmentVariableIsSet("KELVORAN_BENCH_SILENT") ? nullptr : &tapped);
    longPlayer.replaceCurrentItem(
        VideoComposer::playerItem(VideoComposer::composeNow(probe, longProject(), longDir.path(), false, std::nullopt)));
    timedSeek(longPlayer, 0);
    struct Picture {
        double clock;
        bool white;
    };
    std::vector<Picture> pictures;
    longPlayer.setPictureObserver(
        [&](const QImage& picture) { pictures.push_back(Picture{longPlayer.currentTime(), isWhite(picture)}); });
    std::vector<double> starts, shownAfter;
    double soundOff = 0, pictureOff = 0;
    int wrongFirst = 0, noSwitch = 0;
    constexpr int longSeeks = 12;
    for (int i = 0; i < longSeeks; ++i) {
        // Spread over the hour, the first ones near its end.
        // Whole milliseconds: a time a rounding error before a switch would show the frame at it.
        const double to = std::round((longSeconds - 5 - std::fmod(i * 331.17 + 2.3, double(longSeconds - 10))) * 1000) / 1000;
        pictures.clear();
        QElapsedTimer clock;
        clock.start();
        std::optional<double> shown;
        longPlayer.seek(to, [&](bool finished) {
            if (!finished)
                return;
            shown = double(clock.nsecsElapsed()) / 1e6;
            longPlayer.play();
        });
        std::optional<double> moving;
        waitFor(
            [&] {
                const double media = longPlayer.currentTime();
                if (longPlayer.rate() > 0 && media > to)
                    moving = double(clock.nsecsElapsed()) / 1e6 - (media - to) * 1000;
                return moving.has_value();
            },
            120000);
        waitFor([&] { return longPlayer.currentTime() > to + 1.2; }, 10000);
        const std::vector<float> firstSound = tapped.lastStream();
        longPlayer.pause();
        if (!moving || !shown)
            continue;
        starts.push_back(*moving);
        shownAfter.push_back(*shown);
        if (pictures.empty() || pictures.front().white != whiteAt(to)) {
            ++wrongFirst;
            std::printf("  the first picture at %.4f s is %s\n", to,
                        pictures.empty() ? "missing" : pictures.front().white ? "white" : "black");
        }
        // The first sound against the time it belongs to: its first switch lies on a half second.
        const std::optional<double> heard = firstSwitch(firstSound, to);
        if (!heard) {
            ++noSwitch;
            continue;
        }
        soundOff = std::max(soundOff, std::abs(*heard - std::round(*heard * 2) / 2));
        // The picture that switches first, against the moment the sound's switch is heard.
        for (size_t k = 1; k < pictures.size(); ++k)
            if (pictures[k].white != pictures[k - 1].white) {
                pictureOff = std::max(pictureOff, std::abs(pictures[k].clock - *heard));
                break;
            }
    }
    longPlayer.setPictureObserver({});
    timedSeek(longPlayer, longSeconds - seconds);
    const Run longRun = playToEnd(longPlayer, longSeconds);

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
                shown / seconds, shown, run.fromPlay, run.sound ? "sound" : "steady", 100 * late / std::max(1.0, shown + late),
                late, shown + late);
    std::printf("playback of %d s: %.3f s from play to the end, %.3f s once time moved, pace %.4f\n", seconds,
                run.fromPlay, run.running, run.pace);
    std::printf("exact seek: p50 %.1f ms, p95 %.1f ms, max %.1f ms (%zu seeks)\n", percentile(seeks, 0.5),
                percentile(seeks, 0.95), percentile(seeks, 1), seeks.size());
    std::printf("first build to first frame: %.1f ms; rebuild after an edit: p50 %.1f ms, p95 %.1f ms\n",
                firstBuild, percentile(rebuilds, 0.5), percentile(rebuilds, 0.95));
    if (!starts.empty())
        std::printf("60-minute recording, seek anywhere then play: time moves after p50 %.1f ms, p95 %.1f ms, max "
                    "%.1f ms (picture shown after p50 %.1f ms, p95 %.1f ms; %zu of %d seeks); first sound off its time "
                    "by at most %.2f ms, pictures off the sound by at most %.2f ms; %d first pictures wrong, %d "
                    "starts without a switch heard\n",
                    percentile(starts, 0.5), percentile(starts, 0.95), percentile(starts, 1),
                    percentile(shownAfter, 0.5), percentile(shownAfter, 0.95), starts.size(), longSeeks, soundOff * 1000,
                    pictureOff * 1000, wrongFirst, noSwitch);
    std::printf("60-minute recording, its last %d s: %.3f s from play to the end, %.3f s once time moved, pace %.4f "
                "(%s clock)\n",
                seconds, longRun.fromPlay, longRun.running, longRun.pace, longRun.sound ? "sound" : "steady");
    if (!peerSeeks.empty())
        std::printf("peer ffmpeg exact seek, one frame of both files: p50 %.1f ms, p95 %.1f ms\n",
                    percentile(peerSeeks, 0.5), percentile(peerSeeks, 0.95));
    if (peer == 0)
        std::printf("peer ffmpeg decode + scale + overlay of the same files: %.1f frames a second (%.2f s)\n",
                    seconds * rate / peerSeconds, peerSeconds);
    return 0;
}
