// Encoding a 1080p30 screen recording: 300 frames of scrolling text through the track file
// (libyuv conversion, x264 on two threads, fragmented .mov), beside the ffmpeg command fed
// the same raw BGRA frames with the same encoder settings. Counters: frames per second and
// CPU milliseconds per frame (all threads; for ffmpeg, the child process).
#include "capture/track_writer.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "synthetic_media.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int frameCount = 300;
constexpr int scroll = 3; // pixels per frame

// A page taller than the screen; frame i looks at it `scroll` × i pixels down, without a copy.
const QImage& page()
{
    static const QImage tall = SyntheticMedia::screenFrame(width, height + scroll * frameCount, 0);
    return tall;
}

QImage frame(int i)
{
    const QImage& tall = page();
    return QImage(tall.constBits() + qsizetype(i) * scroll * tall.bytesPerLine(), width, height, tall.bytesPerLine(),
                  tall.format());
}

double cpuSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void report(benchmark::State& state, double wall, double cpu)
{
    state.SetIterationTime(wall);
    state.counters["fps"] = frameCount / wall;
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / frameCount;
}

void BM_TrackFile1080p(benchmark::State& state)
{
    page();
    QTemporaryDir dir;
    FfmpegTrackFiles::Options options;
    options.threads = 2;
    FfmpegTrackFiles files(options);
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        auto file = files.create(dir.filePath("screen.mov"), TrackFileType::quickTimeMovie);
        file->setMovieFragmentInterval(2.0);
        file->addInput(VideoTrackSettings{width, height, TrackWriter::videoBitRate(width, height), 60, false});
        file->startWriting(0);
        for (int i = 0; i < frameCount; ++i) {
            // Every frame is encoded: wait for room rather than skip.
            while (!file->isReadyForMoreMediaData())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            file->append(MediaSample::video(frame(i), i / 30.0));
        }
        file->endSession(frameCount / 30.0);
        file->markAsFinished();
        file->finishWriting();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        getrusage(RUSAGE_SELF, &after);
        if (file->status() != TrackFile::Status::completed)
            state.SkipWithError("the track file was not completed");
        report(state, wall, cpuSeconds(after) - cpuSeconds(before));
    }
}
BENCHMARK(BM_TrackFile1080p)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FfmpegCommand1080p(benchmark::State& state)
{
    page();
    QTemporaryDir dir;
    const QByteArray out = QDir(dir.path()).filePath("screen.mov").toLocal8Bit();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string bitRate = std::to_string(TrackWriter::videoBitRate(width, height));
    std::vector<std::string> args{"ffmpeg",
                                  "-v",
                                  "error",
                                  "-y",
                                  "-f",
                                  "rawvideo",
                                  "-pix_fmt",
                                  "bgra",
                                  "-s",
                                  size,
                                  "-framerate",
                                  "30",
                                  "-i",
                                  "-",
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
                                  bitRate,
                                  "-pix_fmt",
                                  "yuv420p",
                                  "-color_primaries",
                                  "bt709",
                                  "-color_trc",
                                  "bt709",
                                  "-colorspace",
                                  "smpte170m",
                                  "-movflags",
                                  "frag_keyframe+empty_moov+default_base_moof",
                                  "-frag_duration",
                                  "2000000",
                                  out.toStdString()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[0]);
        if (spawned != 0) {
            close(pipeFds[1]);
            state.SkipWithError("ffmpeg is not installed");
            return;
        }
        for (int i = 0; i < frameCount; ++i) {
            const QImage f = frame(i);
            for (int y = 0; y < height; ++y) {
                const char* line = reinterpret_cast<const char*>(f.constScanLine(y));
                for (qsizetype left = width * 4; left > 0;) {
                    const ssize_t n = write(pipeFds[1], line, size_t(left));
                    if (n <= 0)
                        break;
                    line += n;
                    left -= n;
                }
            }
        }
        close(pipeFds[1]);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("ffmpeg failed");
        report(state, wall, cpuSeconds(usage));
    }
}
BENCHMARK(BM_FfmpegCommand1080p)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
