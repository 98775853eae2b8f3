// The video engine's readers beside the ffmpeg program on the same files, in one run:
//  - the waveform of a 10-minute AAC track, beside `ffmpeg -i FILE -af astats -f null -`;
//  - opening a 1080p recording, seeking and decoding one frame at 20 random times (median
//    and p95 of the repetitions), beside `ffmpeg -ss T -i FILE -frames:v 1 -f null -`.
// The inputs are written once per run through the recorder's track writer.
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/video_track_reader.h"
#include "support/test_clips.h"
#include "video/audio_waveform.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int seekTimes = 20;
constexpr double movieSeconds = 20;

struct Inputs {
    QTemporaryDir dir;
    QString audio = dir.filePath("microphone.m4a");
    QString movie = dir.filePath("screen.mov");
    std::vector<double> times;
    bool ok = false;

    Inputs()
    {
        FfmpegTrackFiles files;
        TestClips::AudioClip speech{600, 48000, 1, {}};
        for (double t = 0; t < 600; t += 3)
            speech.sounds.append({t, t + 1.5, 0.3});
        TestClips::VideoClip screen{QSize(1920, 1080), int(movieSeconds * 30), 30, 0};
        ok = TestClips::writeAudio(audio, speech, files) && TestClips::writeVideo(movie, screen, files);
        if (!ok)
            std::fprintf(stderr, "The inputs could not be written.\n");
        std::mt19937 random(7);
        std::uniform_real_distribution<double> at(0, movieSeconds - 0.1);
        for (int i = 0; i < seekTimes; ++i)
            times.push_back(at(random));
    }
};

Inputs& inputs()
{
    static Inputs made;
    return made;
}

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start("ffmpeg", QStringList{"-v", "error", "-nostdin"} + arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double p95(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, size_t(std::ceil(0.95 * double(sorted.size()))) - 1)];
}

void BM_Waveform10Minutes(benchmark::State& state)
{
    if (!inputs().ok)
        return state.SkipWithError("no input");
    FfmpegMediaReaders readers;
    for (auto _ : state) {
        const AudioWaveformData data = AudioWaveform::read(readers, inputs().audio);
        if (data.bins.size() != AudioWaveform::binCount)
            return state.SkipWithError("no waveform");
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_Waveform10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FfmpegAstats10Minutes(benchmark::State& state)
{
    if (!inputs().ok)
        return state.SkipWithError("no input");
    for (auto _ : state)
        if (!ffmpeg({"-i", inputs().audio, "-af", "astats", "-f", "null", "-"}))
            return state.SkipWithError("ffmpeg failed");
}
BENCHMARK(BM_FfmpegAstats10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SeekOneFrame1080p(benchmark::State& state)
{
    if (!inputs().ok)
        return state.SkipWithError("no input");
    static int next = 0;
    FfmpegMediaReaders readers;
    for (auto _ : state) {
        const double t = inputs().times[size_t(next++ % seekTimes)];
        const auto reader = readers.openVideo(inputs().movie);
        if (!reader->seek(t))
            return state.SkipWithError("no frame");
        const QImage frame = reader->image(QRect(QPoint(0, 0), reader->size()), reader->size());
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_SeekOneFrame1080p)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(seekTimes)
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly();

void BM_FfmpegSeekOneFrame1080p(benchmark::State& state)
{
    if (!inputs().ok)
        return state.SkipWithError("no input");
    static int next = 0;
    for (auto _ : state) {
        const double t = inputs().times[size_t(next++ % seekTimes)];
        if (!ffmpeg({"-ss", QString::number(t, 'f', 3), "-i", inputs().movie, "-frames:v", "1", "-f", "null", "-"}))
            return state.SkipWithError("ffmpeg failed");
    }
}
BENCHMARK(BM_FfmpegSeekOneFrame1080p)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(seekTimes)
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly();

} // namespace
