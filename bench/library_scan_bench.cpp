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

} // namespace
