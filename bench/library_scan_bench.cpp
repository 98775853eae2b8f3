// Scanning a capture folder of 10,000 captures: recording packages, screenshot folders and
// screenshot files kept as records.
#include "library/library.h"
#include "scan_library_layout.h"
#include "platform/memory_defaults.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_ScanTenThousandCaptures(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Kelvoran"));
    ScanLibraryLayout::fill(root);
    MemoryDefaults defaults;
    // The first scan turns the screenshot files into records, as it does for the user.
    Library library(root, defaults, tmp.filePath(QStringLiteral("fallback")));
    if (library.projects().size() != 10000)
        state.SkipWithError("the generated library did not scan completely");
    for (auto _ : state) {
        library.reload();
        benchmark::DoNotOptimize(library.projects().size());
    }
    state.counters["captures"] = double(library.projects().size());
}
BENCHMARK(BM_ScanTenThousandCaptures)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first scan of the same library: every screenshot file is measured, none has a record.
void BM_FirstScanOfTenThousandCaptures(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Kelvoran"));
    ScanLibraryLayout::fill(root);
    const QString fallback = tmp.filePath(QStringLiteral("fallback"));
    for (auto _ : state) {
        MemoryDefaults defaults;
        Library library(root, defaults, fallback);
        if (library.projects().size() != 10000)
            state.SkipWithError("the generated library did not scan completely");
    }
}
BENCHMARK(BM_FirstScanOfTenThousandCaptures)->Unit(benchmark::kMillisecond)->Iterations(5);

// 50,000 empty files named like screenshots beside the real library.
void BM_ScanWithFiftyThousandEmptyPictures(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Kelvoran"));
    ScanLibraryLayout::fill(root);
    for (int i = 0; i < 50000; ++i)
        ScanLibraryLayout::writeFile(QStringLiteral("%1/Screenshots/Empty %2.png").arg(root).arg(i), QByteArray());
    MemoryDefaults defaults;
    Library library(root, defaults, tmp.filePath(QStringLiteral("fallback")));
    for (auto _ : state) {
        library.reload();
        benchmark::DoNotOptimize(library.projects().size());
    }
    state.counters["captures"] = double(library.projects().size());
}
BENCHMARK(BM_ScanWithFiftyThousandEmptyPictures)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
