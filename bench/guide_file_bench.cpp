// Opening and saving a guide file of 100 steps with 1600 x 1067 screenshots. Opening reads,
// decodes and checks every image; saving checks, encodes and writes the file atomically,
// beside `cp` of the same file followed by `sync` of the copy, in the same program so the
// machine's load weighs on both alike.
#include "guides/guide_file.h"
#include "guides/step_guide.h"
#include "platform/atomic_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "guide_step_pages.h"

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

} // namespace
