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

namespace {

QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

QByteArray screenshot(int index)
{
    QImage image(1600, 1067, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF3, 0xF4, 0xF7));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 1600, 44), QColor(0x2B, 0x2F, 0x3A));
    painter.fillRect(QRect(0, 44, 260, 1023), QColor(0xE4, 0xE7, 0xEE));
    painter.fillRect(QRect(300 + index * 17 % 700, 200 + index * 29 % 500, 420, 36), QColor(0x3D, 0x7E, 0xE0));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x23, 0x2D));
    for (int y = 80; y < 1040; y += 26)
        painter.drawText(300, y, QStringLiteral("Step %1, row %2: choose the option, then press Continue.").arg(index).arg(y));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

struct Fixture {
    QTemporaryDir dir;
    StepGuide guide;
    QString file;

    Fixture()
    {
        application();
        guide.title = QStringLiteral("One hundred steps");
        for (int i = 0; i < 100; ++i)
            guide.steps.append(GuideStep(QStringLiteral("Press Continue on screen %1.").arg(i + 1), screenshot(i),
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
