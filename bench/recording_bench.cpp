// A whole recording: 1920×1080 at 30 frames per second of a scrolling screen on a private
// Xvfb display, beside the ffmpeg command grabbing the same screen with x11grab and the
// same encoder settings (x264 veryfast, two threads, no B-frames, key frame every 60, the
// same bit rate), then once more with a 1280×720 generated camera and the microphone and
// computer sound of a private sound server. Counters: CPU seconds (all threads, or the
// ffmpeg child), frames written and frames dropped against 30 per second.
// BENCH_SECONDS sets the length of each recording (60 by default).
#include "capture/capture_service.h"
#include "capture/recorder.h"
#include "capture/track_writer.h"
#include "platform/awaitables.h"
#include "platform/ffmpeg/ffmpeg_device_capture.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/memory_defaults.h"
#include "platform/x11/x11_pointer_clicks.h"
#include "platform/x11/x11_screen_capture.h"
#include "platform/x11/x11_screen_stream.h"
#include "support/pulse_test_daemon.h"
#include "synthetic_media.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "x11/counter_window.h" // Xlib last: its macros clash with Qt's headers

#include <X11/Xutil.h>

extern char** environ;

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int scroll = 3;

double seconds()
{
    const QByteArray value = qgetenv("BENCH_SECONDS");
    return value.isEmpty() ? 60.0 : value.toDouble();
}

double cpuSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The video packets of a file's first video stream and the cadence they keep: the longest
// time between two frames, and how many frames come more than half a frame late.
struct VideoCount {
    int frames = -1;
    double longestGapMs = 0;
    int lateFrames = 0;
};

VideoCount videoPackets(const QString& path, double frameSeconds = 1.0 / 30)
{
    VideoCount count;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return count;
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    count.frames = 0;
    std::vector<double> times;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            ++count.frames;
            if (packet->pts != AV_NOPTS_VALUE)
                times.push_back(packet->pts * av_q2d(format->streams[stream]->time_base));
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    std::sort(times.begin(), times.end());
    for (size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        count.longestGapMs = std::max(count.longestGapMs, gap * 1000);
        count.lateFrames += gap > 1.5 * frameSeconds ? 1 : 0;
    }
    return count;
}

// Where the packets of a file's first stream of `type` begin and end, seconds; nothing when
// it has none.
std::optional<std::pair<double, double>> span(const QString& path, AVMediaType type)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    std::optional<std::pair<double, double>> result;
    AVPacket* packet = av_packet_alloc();
    while (stream >= 0 && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && packet->pts != AV_NOPTS_VALUE) {
            const double tb = av_q2d(format->streams[stream]->time_base);
            const double start = packet->pts * tb;
            const double end = (packet->pts + std::max<int64_t>(packet->duration, 0)) * tb;
            result = result ? std::pair(std::min(result->first, start), std::max(result->second, end))
                            : std::pair(start, end);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return result;
}

// How long a file says its first video stream lasts, seconds, as players read it.
double statedLength(const QString& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(format, nullptr);
    double length = 0;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0 && format->streams[index]->duration > 0)
        length = format->streams[index]->duration * av_q2d(format->streams[index]->time_base);
    else if (format->duration > 0)
        length = format->duration / double(AV_TIME_BASE);
    avformat_close_input(&format);
    return length;
}

// What the clock on screen says against the file's own times. A frame either shows a new
// time, which should stand as far from its place in the file as every other new one does (the
// clock's start against the recording's), or the same time as the frame before: a slot the
// machine could not grab in, which repeats the frame before it.
struct ClockCheck {
    double worstMs = 0;         // the largest distance of a new time from the typical one
    double withinTwoFrames = 0; // the share of new times within two frames of it
    double repeated = 0;        // the share of frames that repeat the one before
};

ClockCheck clockCheck(const QString& path, QPoint at)
{
    ClockCheck check;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return check;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, stream->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    const double tb = av_q2d(stream->time_base);
    std::vector<double> differences; // of the new times
    int frames = 0, repeats = 0, last = -1;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            // The counter's blocks, read from the picture's brightness.
            int value = 0;
            for (int bit = 0; bit < CounterWindow::bits; ++bit) {
                const int x = at.x() + bit * CounterWindow::bitWidth + CounterWindow::bitWidth / 2;
                const int y = at.y() + CounterWindow::size.height() / 2;
                if (frame->data[0][y * frame->linesize[0] + x] > 128)
                    value |= 1 << bit;
            }
            ++frames;
            if (value == last) {
                ++repeats;
                continue;
            }
            last = value;
            differences.push_back(value / 100.0 - frame->best_effort_timestamp * tb);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    if (differences.empty())
        return check;
    std::vector<double> sorted = differences;
    std::sort(sorted.begin(), sorted.end());
    const double typical = sorted[sorted.size() / 2];
    int close = 0;
    for (double d : differences) {
        check.worstMs = std::max(check.worstMs, 1000 * std::abs(d - typical));
        close += std::abs(d - typical) <= 2.0 / 30 ? 1 : 0;
    }
    check.withinTwoFrames = double(close) / double(differences.size());
    check.repeated = double(repeats) / double(frames);
    return check;
}

// How much of the screen's timeline a sound track misses at its start and at its end, in
// milliseconds (negative: the sound reaches past the video), as counters named after `key`.
void soundGaps(benchmark::State& state, const std::string& key, std::pair<double, double> screen,
               std::optional<std::pair<double, double>> sound)
{
    if (!sound) {
        state.counters[key + "_missing"] = 1;
        return;
    }
    state.counters[key + "_start_gap_ms"] = 1000 * (sound->first - screen.first);
    state.counters[key + "_end_gap_ms"] = 1000 * (screen.second - sound->second);
}

// Xvfb with a full-screen window whose text scrolls by three pixels every 1/30 s.
class ScrollingScreen {
public:
    ScrollingScreen()
    {
        server_.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                               QString("%1x%2x24").arg(width).arg(height)});
        server_.waitForStarted(10000);
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000))
            number += server_.readAllStandardOutput();
        name = ":" + QString::fromLatin1(number.trimmed());
        qputenv("DISPLAY", name.toLocal8Bit());
        painter_ = std::thread([this] { paint(); });
        // Up before anything is put over it.
        while (!shown_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~ScrollingScreen()
    {
        stop_ = true;
        painter_.join();
        server_.terminate();
        server_.waitForFinished(5000);
    }

    QString name;

private:
    void paint()
    {
        Display* dpy = XOpenDisplay(name.toLocal8Bit().constData());
        const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, width, height, 0, 0, 0xffffff);
        XMapWindow(dpy, w);
        GC gc = XCreateGC(dpy, w, 0, nullptr);
        const int pageHeight = height * 4;
        QImage page = SyntheticMedia::screenFrame(width, pageHeight, 0).convertToFormat(QImage::Format_RGB32);
        XImage* image = XCreateImage(dpy, DefaultVisual(dpy, 0), 24, ZPixmap, 0, reinterpret_cast<char*>(page.bits()),
                                     width, pageHeight, 32, int(page.bytesPerLine()));
        XPutImage(dpy, w, gc, image, 0, 0, 0, 0, width, height);
        XSync(dpy, False);
        shown_ = true;
        int offset = height;
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            // The screen moves up and the page's next lines come in at the bottom.
            XCopyArea(dpy, w, w, gc, 0, scroll, width, height - scroll, 0, 0);
            XPutImage(dpy, w, gc, image, 0, offset % (pageHeight - scroll), 0, height - scroll, width, scroll);
            offset += scroll;
            XSync(dpy, False);
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
        }
        image->data = nullptr;
        XDestroyImage(image);
        XCloseDisplay(dpy);
    }

    QProcess server_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> shown_{false};
    std::thread painter_;
};

ScrollingScreen& screen()
{
    static ScrollingScreen s;
    return s;
}

class NoMediaAccess : public MediaAccess {
public:
    QList<CaptureDevice> devices(MediaType) override { return {}; }
    AuthorizationStatus authorizationStatus(MediaType) override { return AuthorizationStatus::authorized; }
    bool requestAccess(MediaType) override { return true; }
};

template <typename T>
T wait(const Task<T>& task)
{
    while (!task.isDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return task.result();
}

void record(benchmark::State& state, bool devices)
{
    screen();
    std::unique_ptr<PulseTestDaemon> pulse;
    if (devices) {
        pulse = std::make_unique<PulseTestDaemon>();
        if (!pulse->problem().isEmpty()) {
            state.SkipWithError(pulse->problem().toStdString().c_str());
            return;
        }
        QThread::msleep(1000);
    }
    const CaptureDevice camera{"bench-camera", "Test camera"};
    X11ScreenCapture capture;
    X11ScreenStreams streams;
    X11PointerClicks clicks;
    FfmpegDeviceCapture deviceCapture({{MediaType::video, camera, {"lavfi", "testsrc=size=1280x720:rate=30,realtime"}}});
    FfmpegTrackFiles files;
    NoMediaAccess media;
    MemoryDefaults defaults;
    defaults.setBool("showCursor", true);
    CaptureService service(capture, capture, media, defaults);
    // A clock over the top-left corner of the scrolling page.
    const CounterWindow counter(screen().name, QPoint(0, 0));
    for (auto _ : state) {
        QTemporaryDir dir;
        Recorder recorder(RecorderServices{service, streams, capture, deviceCapture, files, clicks, {}});
        const CaptureSource source = service.makeSource(capture.shareableContent(), std::nullopt, std::nullopt);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer clock;
        clock.start();
        wait(recorder.start(source, dir.path(), devices ? std::optional<QString>(camera.uniqueID) : std::nullopt,
                            devices ? std::optional<QString>(QString()) : std::nullopt, devices, std::nullopt));
        QElapsedTimer recording;
        recording.start();
        QEventLoop running;
        QTimer::singleShot(int(seconds() * 1000), &running, &QEventLoop::quit);
        running.exec();
        const double waited = recording.nsecsElapsed() / 1e9;
        const Recorder::Result result = wait(recorder.stop());
        getrusage(RUSAGE_SELF, &after);
        const VideoCount video = videoPackets(dir.filePath("screen.mov"));
        const double offset = result.files.value("screen").offset;
        const ClockCheck shown = clockCheck(dir.filePath("screen.mov"), QPoint(0, 0));
        // The time between the start and the stop, the recording's own count of it, and where
        // the screen's file ends on the recording's timeline: the three should agree.
        state.counters["waited_s"] = waited;
        state.counters["recorded_s"] = result.duration;
        state.counters["file_s"] = offset + statedLength(dir.filePath("screen.mov"));
        state.counters["frames_s"] = video.frames / 30.0;
        state.counters["clock_worst_ms"] = shown.worstMs;
        state.counters["clock_2frames_pct"] = 100 * shown.withinTwoFrames;
        state.counters["repeated_pct"] = 100 * shown.repeated;
        const double expected = result.duration * 30;
        state.SetIterationTime(clock.elapsed() / 1000.0);
        state.counters["cpu_s"] = cpuSeconds(after) - cpuSeconds(before);
        state.counters["frames"] = video.frames;
        state.counters["dropped_pct"] = 100.0 * std::max(0.0, expected - video.frames) / expected;
        state.counters["longest_gap_ms"] = video.longestGapMs;
        state.counters["gaps"] = video.lateFrames;
        // Frames waiting for the encoder hold the stream's shared-memory buffers.
        state.counters["queue_bound_MB"] = double(X11ScreenStreams::ringSize) * width * height * 4 / (1024 * 1024);
        state.counters["tracks"] = result.files.size();
        if (devices) {
            // Each track placed on the recording's timeline by its offset.
            const auto placed = [&](const QString& key, AVMediaType type) -> std::optional<std::pair<double, double>> {
                const MediaFile file = result.files.value(key);
                const auto s = span(dir.filePath(file.name), type);
                return s ? std::optional(std::pair(s->first + file.offset, s->second + file.offset)) : std::nullopt;
            };
            if (const auto video = placed("screen", AVMEDIA_TYPE_VIDEO)) {
                soundGaps(state, "mic", *video, placed("microphone", AVMEDIA_TYPE_AUDIO));
                soundGaps(state, "system", *video, placed("system", AVMEDIA_TYPE_AUDIO));
            }
        }
        for (const QString& warning : result.warnings)
            std::fprintf(stderr, "warning: %s\n", qPrintable(warning));
    }
}

void BM_RecorderScreen1080p(benchmark::State& state)
{
    record(state, false);
}
BENCHMARK(BM_RecorderScreen1080p)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_FfmpegX11grab1080p(benchmark::State& state)
{
    screen();
    const CounterWindow counter(screen().name, QPoint(0, 0));
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString out = dir.filePath("screen.mov");
        const QStringList args{"-v",
                               "error",
                               "-stats",
                               "-nostdin",
                               "-y",
                               "-f",
                               "x11grab",
                               "-framerate",
                               "30",
                               "-video_size",
                               QString("%1x%2").arg(width).arg(height),
                               "-draw_mouse",
                               "1",
                               "-i",
                               screen().name + "+0,0",
                               "-t",
                               QString::number(seconds()),
                               "-c:v",
                               "libx264",
                               "-preset",
                               "veryfast",
                               "-threads",
                               "2",
                               "-bf",
                               "0",
                               "-g",
                               "60",
                               "-b:v",
                               QString::number(TrackWriter::videoBitRate(width, height)),
                               "-pix_fmt",
                               "yuv420p",
                               "-movflags",
                               "frag_keyframe+empty_moov+default_base_moof",
                               "-frag_duration",
                               "2000000",
                               out};
        std::vector<QByteArray> bytes{"ffmpeg"};
        for (const QString& a : args)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        // Its report (-stats) says how many frames it repeated to keep the file's constant
        // rate: ticks it did not grab, written as copies of the frame before.
        const QByteArray report = dir.filePath("report.txt").toLocal8Bit();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, report.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QElapsedTimer clock;
        clock.start();
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            state.SkipWithError("ffmpeg did not start");
            return;
        }
        // The child's own CPU, read from its exit status.
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(clock.elapsed() / 1000.0);
        const VideoCount video = videoPackets(out);
        state.counters["cpu_s"] = cpuSeconds(usage);
        state.counters["frames"] = video.frames;
        state.counters["dropped_pct"] = 100.0 * std::max(0.0, seconds() * 30 - video.frames) / (seconds() * 30);
        state.counters["longest_gap_ms"] = video.longestGapMs;
        state.counters["gaps"] = video.lateFrames;
        QFile reportFile(QString::fromLocal8Bit(report));
        reportFile.open(QIODevice::ReadOnly);
        const QString text = QString::fromLocal8Bit(reportFile.readAll());
        int repeated = 0;
        for (auto it = QRegularExpression(QStringLiteral("dup=\\s*(\\d+)")).globalMatch(text); it.hasNext();)
            repeated = it.next().captured(1).toInt();
        state.counters["repeated"] = repeated;
        const ClockCheck shown = clockCheck(out, QPoint(0, 0));
        state.counters["file_s"] = statedLength(out);
        state.counters["frames_s"] = video.frames / 30.0;
        state.counters["clock_worst_ms"] = shown.worstMs;
        state.counters["clock_2frames_pct"] = 100 * shown.withinTwoFrames;
        state.counters["repeated_pct"] = 100 * shown.repeated;
        state.counters["not_grabbed_pct"] =
            100.0 * std::max(0.0, seconds() * 30 - (video.frames - repeated)) / (seconds() * 30);
    }
}
BENCHMARK(BM_FfmpegX11grab1080p)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_RecorderWithDevices1080p(benchmark::State& state)
{
    record(state, true);
}
BENCHMARK(BM_RecorderWithDevices1080p)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The peer for sound: ffmpeg grabbing the same screen with x11grab beside the same private
// sound server's microphone and computer sound with -f pulse, each input into a file of its
// own with the inputs' wall-clock times kept, so their gaps compare with ours.
void BM_FfmpegX11grabPulse1080p(benchmark::State& state)
{
    screen();
    PulseTestDaemon pulse;
    if (!pulse.problem().isEmpty()) {
        state.SkipWithError(pulse.problem().toStdString().c_str());
        return;
    }
    QThread::msleep(1000);
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString length = QString::number(seconds());
        // Each input stops after the length of its own: the copied wall-clock times make
        // an output's -t end at once.
        const QStringList args{"-v", "error", "-nostdin", "-y", "-t", length, "-f", "x11grab", "-framerate", "30",
                               "-video_size", QString("%1x%2").arg(width).arg(height), "-draw_mouse", "1", "-i",
                               screen().name + "+0,0", "-t", length, "-f", "pulse", "-sample_rate", "48000",
                               "-channels", "1", "-i", PulseTestDaemon::sineSource, "-t", length, "-f", "pulse",
                               "-sample_rate", "48000", "-channels", "2", "-i", "kelvoran_null.monitor", "-copyts",
                               "-map", "0:v", "-c:v", "libx264", "-preset", "veryfast", "-threads", "2", "-bf", "0",
                               "-g", "60", "-pix_fmt", "yuv420p", dir.filePath("screen.mkv"), "-map", "1:a", "-c:a",
                               "aac", "-b:a", "192k", dir.filePath("microphone.mka"), "-map", "2:a", "-c:a", "aac",
                               "-b:a", "192k", dir.filePath("system.mka")};
        QElapsedTimer clock;
        clock.start();
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", args);
        if (!ffmpeg.waitForStarted() || !ffmpeg.waitForFinished(int(seconds() * 1000) + 60000)) {
            state.SkipWithError("ffmpeg did not finish");
            return;
        }
        state.SetIterationTime(clock.elapsed() / 1000.0);
        const auto video = span(dir.filePath("screen.mkv"), AVMEDIA_TYPE_VIDEO);
        if (!video) {
            state.SkipWithError(ffmpeg.readAllStandardError().constData());
            return;
        }
        soundGaps(state, "mic", *video, span(dir.filePath("microphone.mka"), AVMEDIA_TYPE_AUDIO));
        soundGaps(state, "system", *video, span(dir.filePath("system.mka"), AVMEDIA_TYPE_AUDIO));
    }
}
BENCHMARK(BM_FfmpegX11grabPulse1080p)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
