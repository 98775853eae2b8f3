// Cost of the cut pipeline that every preview rebuild and subtitle export runs: kept
// segments from the removed ranges, then the captions remapped into them.
#include "model/caption_timeline.h"
#include "model/removed_range.h"
#include "model/timeline.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// n cuts and n captions of a recording of 10 s per cut, in no particular order.
struct Input {
    QList<RemovedRange> removed;
    QList<VideoCaption> captions;
    double duration = 0;
};

Input makeInput(qsizetype n)
{
    std::mt19937 rng(static_cast<unsigned>(n));
    Input input;
    input.duration = 10.0 * static_cast<double>(n);
    std::uniform_real_distribution<double> at(0, input.duration);
    std::uniform_real_distribution<double> cutLength(0.5, 4);
    std::uniform_real_distribution<double> captionLength(1, 5);
    for (qsizetype i = 0; i < n; ++i) {
        const double s = at(rng);
        input.removed.append(RemovedRange(s, s + cutLength(rng)));
        const double c = at(rng);
        input.captions.append(VideoCaption(c, c + captionLength(rng), QStringLiteral("caption %1").arg(i)));
    }
    return input;
}

void keptSegmentsAndRemap(benchmark::State& state)
{
    const Input input = makeInput(state.range(0));
    for (auto _ : state) {
        const QList<KeptSegment> kept = Timeline::keptSegments(input.removed, 1, input.duration - 1, input.duration);
        const QList<VideoCaption> mapped = CaptionTimeline::remap(input.captions, kept);
        benchmark::DoNotOptimize(mapped.constData());
    }
    state.SetComplexityN(state.range(0));
}

void keptSegmentsOnly(benchmark::State& state)
{
    const Input input = makeInput(state.range(0));
    for (auto _ : state) {
        const QList<KeptSegment> kept = Timeline::keptSegments(input.removed, 1, input.duration - 1, input.duration);
        benchmark::DoNotOptimize(kept.constData());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

// Doubling sizes around the 10,000 cuts and captions of a long, heavily edited recording.
#define KELVORAN_SIZES Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)
BENCHMARK(keptSegmentsAndRemap)->KELVORAN_SIZES->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(keptSegmentsOnly)->KELVORAN_SIZES->Unit(benchmark::kMicrosecond)->Complexity();
