// Grabbing a whole display through X11 shared memory, warm and right after the memory kept
// for grabs was given back, beside the floor: one memcpy of a frame of the same size. Starts
// its own 3840 x 2160 Xvfb so the numbers do not depend on a desktop.
#include "platform/x11/x11_screen_capture.h"

#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct BenchDisplay {
    QProcess server;
    QString name;

    BenchDisplay()
    {
        server.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "3840x2160x24"});
        QByteArray number;
        while (server.waitForStarted(10000) && !number.contains('\n') && server.waitForReadyRead(10000))
            number += server.readAllStandardOutput();
        name = ":" + QString::fromLatin1(number.trimmed());
    }
    ~BenchDisplay()
    {
        server.terminate();
        server.waitForFinished(5000);
    }
};

X11ScreenCapture& capture()
{
    static BenchDisplay display;
    static X11ScreenCapture instance(display.name);
    return instance;
}

void GrabDisplay(benchmark::State& state)
{
    const QRect area(0, 0, int(state.range(0)), int(state.range(1)));
    X11ScreenCapture& x11 = capture();
    for (auto _ : state) {
        QImage image = x11.grabScreenArea(area, false);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(state.iterations() * area.width() * area.height() * 4);
}

// The first grab after an idle spell, once the shared memory kept for grabs has been given
// back: the segment is made and attached again.
void GrabDisplayAfterRelease(benchmark::State& state)
{
    const QRect area(0, 0, int(state.range(0)), int(state.range(1)));
    X11ScreenCapture& x11 = capture();
    for (auto _ : state) {
        state.PauseTiming();
        x11.releaseSpareMemory();
        state.ResumeTiming();
        QImage image = x11.grabScreenArea(area, false);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(state.iterations() * area.width() * area.height() * 4);
}

void MemcpyFloor(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 4;
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

} // namespace

BENCHMARK(GrabDisplay)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(GrabDisplayAfterRelease)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyFloor)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
