// Scanning a capture folder of 10,000 captures: recording packages, screenshot folders and
// screenshot files kept as records.
#include "library/library.h"
#include "model/capture_project.h"
#include "model/json_codec.h"
#include "platform/memory_defaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QString idString(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// 5,000 recordings, 1,000 screenshot folders and 4,000 screenshot files.
void fill(const QString& root)
{
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int i = 0; i < 5000; ++i) {
        CaptureProject recording(QStringLiteral("Recording %1").arg(i), QStringLiteral("video"), 1920, 1080);
        recording.date = Timestamp::fromDateTime(start.addSecs(i * 60));
        recording.duration = 30 + i % 90;
        recording.screen = MediaFile{QStringLiteral("screen.mov"), 0};
        recording.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0.1};
        writeFile(QStringLiteral("%1/Recordings/Recording %2.kelvoranrecording/project.json").arg(root).arg(i),
                  Json::encode(recording, Json::Pretty));
    }
    for (int i = 0; i < 1000; ++i) {
        CaptureProject shot(QStringLiteral("Shot %1").arg(i), QStringLiteral("image"), 1280, 800);
        shot.date = Timestamp::fromDateTime(start.addSecs(i * 70));
        writeFile(QStringLiteral("%1/Screenshots/%2/project.json").arg(root, idString(shot.id)),
                  Json::encode(shot, Json::Pretty));
    }
    QImage image(16, 10, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QDir().mkpath(root + QStringLiteral("/Screenshots"));
    for (int i = 0; i < 4000; ++i)
        image.save(QStringLiteral("%1/Screenshots/Screenshot %2.png").arg(root).arg(i), "png");
}

void BM_ScanTenThousandCaptures(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Kelvoran"));
    fill(root);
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
    fill(root);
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
    fill(root);
    for (int i = 0; i < 50000; ++i)
        writeFile(QStringLiteral("%1/Screenshots/Empty %2.png").arg(root).arg(i), QByteArray());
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
