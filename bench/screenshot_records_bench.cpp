// Saving one screenshot into a library that already keeps 10 or 10,000 screenshot records in
// the user's settings.
#include "library/library.h"
#include "model/capture_project.h"
#include "platform/settings_defaults.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray pngBytes()
{
    QImage image(16, 10, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

void BM_SaveOneScreenshot(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("Kelvoran"));
    const QString screenshots = root + QStringLiteral("/Screenshots");
    QDir().mkpath(screenshots);
    const QByteArray png = pngBytes();
    for (int i = 0; i < state.range(0); ++i) {
        QFile file(QStringLiteral("%1/Screenshot %2.png").arg(screenshots).arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write(png);
    }
    SettingsDefaults defaults(tmp.filePath(QStringLiteral("config/Kelvoran.ini")));
    // The first scan turns the files into records, as it does for the user.
    Library library(root, defaults, tmp.filePath(QStringLiteral("fallback")));
    if (library.projects().size() != state.range(0))
        state.SkipWithError("the generated library did not scan completely");
    const QString file = library.newScreenshotURL(QStringLiteral("Saved"));
    const CaptureProject project(QStringLiteral("Saved"), QStringLiteral("image"), 16, 10);
    for (auto _ : state) {
        library.addScreenshot(png, file, project);
        benchmark::DoNotOptimize(library.projects().size());
    }
    state.counters["records"] = double(library.projects().size());
}
BENCHMARK(BM_SaveOneScreenshot)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
