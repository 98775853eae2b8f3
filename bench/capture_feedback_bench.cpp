// What one preview picture and one level cost on the device-preview queue.
#include "capture/capture_feedback.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

static void BM_PreviewPictureFrom1080p(benchmark::State& state)
{
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    CaptureFeedback feedback;
    double time = 0;
    for (auto _ : state) {
        time += 1; // past the throttle every time
        benchmark::DoNotOptimize(feedback.image(VideoSample{time, frame}));
    }
}
BENCHMARK(BM_PreviewPictureFrom1080p)->Unit(benchmark::kMillisecond);

static void BM_LevelOfFullBlock(benchmark::State& state)
{
    const bool isFloat = state.range(0) == 32;
    std::vector<char> bytes(CaptureFeedback::levelByteLimit);
    if (isFloat) {
        auto* samples = reinterpret_cast<float*>(bytes.data());
        for (size_t i = 0; i < bytes.size() / 4; ++i)
            samples[i] = float(0.5 * std::sin(i * 0.05));
    }
    const QByteArray block(bytes.data(), qsizetype(bytes.size()));
    const quint32 flags = isFloat ? AudioStreamDescription::isFloat : AudioStreamDescription::isSignedInteger;
    for (auto _ : state)
        benchmark::DoNotOptimize(CaptureFeedback::peakLevel(block, int(state.range(0)), flags));
}
BENCHMARK(BM_LevelOfFullBlock)->Arg(32)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
