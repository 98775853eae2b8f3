// Opening and saving a guide file of 100 steps with 1600 x 1067 screenshots. Opening reads,
// decodes and checks every image; saving checks, encodes and writes the file atomically,
// beside `cp` of the same file followed by `sync` of the copy, in the same program so the
// machine's load weighs on both alike. Then the refusal of files of 100,000 and 1,000,000
// small steps, with and without a byte-order mark, each with the program's peak memory
// while it is refused.
#include "guides/guide_file.h"
#include "guides/step_guide.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "platform/atomic_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "guide_step_pages.h"
#include "support/process_memory.h"

namespace {

struct Fixture {
    QTemporaryDir dir;
    StepGuide guide;
    QString file;

    Fixture()
    {
        benchApplication();
        guide.title = QStringLiteral("One hundred steps");
        for (int i = 0; i < 100; ++i)
            guide.steps.append(GuideStep(QStringLiteral("Press Continue on screen %1.").arg(i + 1), stepScreenshot(i),
                                         {0.2 + 0.006 * i, 0.3 + 0.005 * i}));
        file = dir.filePath(QStringLiteral("Hundred.kelvguide"));
        AtomicFile::write(file, GuideFile::encode(guide));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void guideOpen(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const StepGuide read = GuideFile::read(f.file, RegularFile::FollowLinks);
        benchmark::DoNotOptimize(read.steps.size());
    }
    state.counters["bytes"] = double(QFileInfo(f.file).size());
}
BENCHMARK(guideOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void guideSave(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString target = f.dir.filePath(QStringLiteral("Saved.kelvguide"));
    for (auto _ : state)
        GuideFile::write(target, f.guide);
    state.counters["bytes"] = double(QFileInfo(target).size());
}
BENCHMARK(guideSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void cpAndSync(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString copy = f.dir.filePath(QStringLiteral("Copy.kelvguide"));
    for (auto _ : state) {
        QProcess cp;
        cp.start(QStringLiteral("cp"), {f.file, copy});
        QProcess sync;
        if (!cp.waitForFinished(-1) || cp.exitCode() != 0) {
            state.SkipWithError("cp failed");
            return;
        }
        sync.start(QStringLiteral("sync"), {copy});
        if (!sync.waitForFinished(-1) || sync.exitCode() != 0) {
            state.SkipWithError("sync failed");
            return;
        }
    }
}
BENCHMARK(cpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();

using ProcessMemory::peakMegabytes;
using ProcessMemory::resetPeak;

// Steps of a 16 x 12 screenshot each, as many as the first argument, written as text a step
// at a time; the second argument puts a UTF-8 byte-order mark before them.
void countlessStepsRefused(benchmark::State& state)
{
    const qint64 steps = state.range(0);
    const bool marked = state.range(1) != 0;
    // Apart from the fixture of large screenshots, so the peak is this file's.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Countless.kelvguide"));
    {
        QImage small(16, 12, QImage::Format_RGB32);
        small.fill(Qt::gray);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "PNG");
        const QByteArray step =
            Json::encode(GuideStep(QStringLiteral("Press Continue."), png, {0.5, 0.5}), Json::Compact);
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        if (marked)
            out.write("\xEF\xBB\xBF");
        out.write(R"({"title":"Countless","steps":[)");
        for (qint64 i = 0; i < steps; ++i)
            out.write(i == 0 ? step : ',' + step);
        out.write("]}");
    }
    resetPeak();
    for (auto _ : state) {
        try {
            GuideFile::read(file, RegularFile::FollowLinks);
            state.SkipWithError("a guide of countless steps was opened");
            return;
        } catch (const KelvError&) {
        }
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(countlessStepsRefused)
    ->ArgNames({"steps", "mark"})
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
