// Stitching a scrolling screenshot of 1920x1080 frames. The page grows with every frame, but
// each stitch should cost the same: it looks at the two frames and adds a strip, and only the
// final flattening touches the whole page.
#include "capture/scroll_stitcher.h"

#include <QImage>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr int scrollStep = 700; // rows the page moves between frames

// A page of text-like strokes, tall enough for `frames` frames.
QImage page(int frames)
{
    const int height = frameHeight + scrollStep * (frames - 1);
    QImage image(frameWidth, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QRandomGenerator random(42);
    for (int top = 6; top + 12 < height; top += 20) {
        for (int x = 10 + random.bounded(30); x + 8 < frameWidth; x += 8 + random.bounded(3) * 6) {
            for (int dx = 0; dx < 7; ++dx) {
                if (random.bounded(100) >= 45)
                    continue;
                const int from = random.bounded(5);
                const int to = 6 + random.bounded(6);
                for (int y = from; y <= to; ++y)
                    reinterpret_cast<QRgb*>(image.scanLine(top + y))[x + dx] = qRgb(30, 30, 30);
            }
        }
    }
    return image;
}

QList<QImage> frames(const QImage& page, int count)
{
    QList<QImage> list;
    for (int i = 0; i < count; ++i)
        list.append(page.copy(0, i * scrollStep, frameWidth, frameHeight));
    return list;
}

// The whole capture: 50 frames stitched one by one, then flattened once. The counters give
// the mean time of one stitch over the first and the last ten frames, and the flattening.
void BM_StitchFiftyFrames(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int count = 50;
    const QList<QImage> list = frames(page(count), count);
    double firstTen = 0, lastTen = 0, flatten = 0;
    for (auto _ : state) {
        ScrollStitcher::StitchedImage stitched(list.first());
        for (int i = 1; i < count; ++i) {
            const auto start = Clock::now();
            stitched = ScrollStitcher::stitch(stitched, list[i - 1], list[i]);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (i <= 10)
                firstTen += ms / 10;
            else if (i >= count - 10)
                lastTen += ms / 10;
        }
        const auto start = Clock::now();
        const QImage result = stitched.image();
        flatten += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (result.height() != frameHeight + scrollStep * (count - 1))
            state.SkipWithError("the page was not stitched back together");
        benchmark::DoNotOptimize(result.constBits());
    }
    const double runs = double(state.iterations());
    state.counters["msPerFrame"] = benchmark::Counter(double(count - 1), benchmark::Counter::kIsIterationInvariantRate
                                                                             | benchmark::Counter::kInvert);
    state.counters["stitchMsFirst10"] = firstTen / runs;
    state.counters["stitchMsLast10"] = lastTen / runs;
    state.counters["flattenMs"] = flatten / runs;
}
BENCHMARK(BM_StitchFiftyFrames)->Unit(benchmark::kMillisecond);

// One stitch onto a page that already holds `range(0)` frames: the time should stay flat.
void BM_StitchOneFrameOntoPage(benchmark::State& state)
{
    const int held = int(state.range(0));
    const QList<QImage> list = frames(page(2), 2);
    ScrollStitcher::StitchedImage stitched(list.first());
    for (int i = 1; i < held; ++i)
        stitched = stitched.appended(list.first().copy(0, 0, frameWidth, scrollStep));
    for (auto _ : state) {
        auto next = ScrollStitcher::stitch(stitched, list[0], list[1]);
        benchmark::DoNotOptimize(next);
    }
}
BENCHMARK(BM_StitchOneFrameOntoPage)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// Flattening the 50-frame page on its own, the one step that touches every row.
void BM_FlattenFiftyFramePage(benchmark::State& state)
{
    const int count = 50;
    const QList<QImage> list = frames(page(count), count);
    ScrollStitcher::StitchedImage stitched(list.first());
    for (int i = 1; i < count; ++i)
        stitched = ScrollStitcher::stitch(stitched, list[i - 1], list[i]);
    for (auto _ : state) {
        QImage result = stitched.image();
        benchmark::DoNotOptimize(result.constBits());
    }
}
BENCHMARK(BM_FlattenFiftyFramePage)->Unit(benchmark::kMillisecond);

// The floor for flattening: a new image of the page's size, written once.
void BM_FillPageSizedImage(benchmark::State& state)
{
    for (auto _ : state) {
        QImage image(frameWidth, frameHeight + scrollStep * 49, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FillPageSizedImage)->Unit(benchmark::kMillisecond);

} // namespace
