// Putting a 500 MB export where the user chose, beside `cp` of the same file, in one run:
// on one file system delivery is a rename; from a tmpfs temporary folder to the disk it is a
// copy beside the destination, flushed, then renamed. `cp` does not flush, so it is also
// measured followed by `sync` of the copied file. The tmpfs needs root (the cross cases
// skip without it).
//   bench_export_delivery_bench --benchmark_repetitions=3
#include "platform/file_delivery.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr qint64 exportSize = 500ll << 20;

bool writeExport(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) % 251);
    for (qint64 written = 0; written < exportSize; written += block.size()) {
        block[0] = char(written >> 20); // no two blocks alike
        if (file.write(block) != block.size())
            return false;
    }
    return file.flush();
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A temporary folder on the disk and one on a tmpfs of its own.
struct Places {
    QTemporaryDir disk{QDir::homePath() + "/.kelvoran-delivery-bench-XXXXXX"};
    QTemporaryDir memoryMount;
    bool mounted = false;

    Places()
    {
        if (::geteuid() == 0 && memoryMount.isValid())
            mounted = ::mount("tmpfs", QFile::encodeName(memoryMount.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                              "size=600m")
                      == 0;
    }
    ~Places()
    {
        if (mounted)
            ::umount2(QFile::encodeName(memoryMount.path()).constData(), MNT_DETACH);
    }
};

Places& places()
{
    static Places p;
    return p;
}

void DeliverOnOneFileSystem(benchmark::State& state)
{
    const QString source = places().disk.filePath("export.mp4");
    const QString destination = places().disk.filePath("Talk.mp4");
    if (!writeExport(source)) {
        state.SkipWithError("could not write the export");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FileDelivery::deliver(source, destination);
        state.SetIterationTime(seconds(start));
        QFile::rename(destination, source);
    }
    QFile::remove(source);
}

void DeliverAcrossFileSystems(benchmark::State& state)
{
    if (!places().mounted) {
        state.SkipWithError("mounting a tmpfs needs root");
        return;
    }
    const QString source = places().memoryMount.path() + "/export.mp4";
    const QString destination = places().disk.filePath("Talk.mp4");
    if (!writeExport(source)) {
        state.SkipWithError("could not write the export");
        return;
    }
    for (auto _ : state) {
        QFile::remove(destination);
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        FileDelivery::deliver(source, destination);
        state.SetIterationTime(seconds(start));
    }
    QFile::remove(destination);
    QFile::remove(source);
}

// The peer: `cp` of the same file, alone (arg 0) and followed by `sync` of the copy (arg 1).
void CpAcrossFileSystems(benchmark::State& state)
{
    if (!places().mounted) {
        state.SkipWithError("mounting a tmpfs needs root");
        return;
    }
    const QString source = places().memoryMount.path() + "/export.mp4";
    const QString destination = places().disk.filePath("Talk.mp4");
    if (!writeExport(source)) {
        state.SkipWithError("could not write the export");
        return;
    }
    const bool flush = state.range(0) == 1;
    for (auto _ : state) {
        QFile::remove(destination);
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        const int cp = QProcess::execute("cp", {source, destination});
        const int synced = flush ? QProcess::execute("sync", {destination}) : 0;
        state.SetIterationTime(seconds(start));
        if (cp != 0 || synced != 0)
            state.SkipWithError("cp failed");
    }
    QFile::remove(destination);
    QFile::remove(source);
}

} // namespace

BENCHMARK(DeliverOnOneFileSystem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DeliverAcrossFileSystems)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CpAcrossFileSystems)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
