// The three exports of a 50-step guide, PDF, HTML and Markdown with images, run as the guide
// editor's commands run them (pictures drawn and encoded on worker threads while the main
// thread waits in its event loop), beside img2pdf, a plain lossless conversion of the same
// marked pictures. The argument is the screenshots' width: 1600 x 1067, as guide steps are
// taken, or 1920 x 1080, as imported full-screen shots are. img2pdf is given the pictures
// twice: as the Markdown export writes them (8-bit RGB, which img2pdf copies into the PDF
// as they are) and as RGBA, the way the export wrote them before, which img2pdf has to
// decode and compress again. Everything runs in one program, so the machine's load weighs
// on all alike; the counters give the file sizes. Run it on two cores:
//   taskset -c 2,3 build/bench/bench_guide_pdf_bench
#include "guides/guide_file_asker.h"
#include "guides/guide_pdf.h"
#include "guides/step_guide.h"
#include "guides/step_guide_recorder.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

#include "guide_step_pages.h"

namespace {

QSize sizeFor(int width)
{
    return width == 1920 ? QSize(1920, 1080) : QSize(1600, 1067);
}

const StepGuide& guide(int width)
{
    static std::map<int, StepGuide> made;
    auto found = made.find(width);
    if (found == made.end()) {
        benchApplication();
        StepGuide g;
        g.title = QStringLiteral("Fifty steps");
        g.author = QStringLiteral("Bench");
        for (int i = 0; i < 50; ++i)
            g.steps.append(GuideStep(QStringLiteral("Press Continue on screen %1.").arg(i + 1),
                                     stepScreenshot(i, sizeFor(width)), {0.2 + 0.012 * i, 0.3 + 0.01 * i}));
        found = made.emplace(width, g).first;
    }
    return found->second;
}

// Answers every question of the export commands with a place in `folder`.
class Answers : public GuideFileAsker {
public:
    explicit Answers(QString folder) : folder_(std::move(folder)) {}
    std::optional<QString> chooseFolder(const QString&) override { return folder_; }
    std::optional<QString> chooseFileToSave(const QString& name, const QString&) override
    {
        return QDir(folder_).filePath(name);
    }
    std::optional<QString> chooseGuideLocation(const GuideLocation&) override { return std::nullopt; }
    std::optional<QString> chooseFileToOpen(const QString&, Readable) override { return std::nullopt; }
    bool confirm(const QString&, const QString&, const QString&) override { return false; }

private:
    QString folder_;
};

qint64 folderBytes(const QString& folder)
{
    qint64 total = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        total += QFileInfo(files.next()).size();
    return total;
}

enum class Kind { pdf, html, markdown };

void exportCommand(benchmark::State& state, Kind kind)
{
    const StepGuide& g = guide(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Answers answers(dir.path());
        StepGuideRecorder recorder(&answers);
        recorder.setGuide(g);
        state.ResumeTiming();
        if (kind == Kind::pdf)
            recorder.exportPDF();
        else if (kind == Kind::html)
            recorder.exportHTML();
        else
            recorder.exportMarkdown();
        state.PauseTiming();
        if (!recorder.problem().isEmpty()) {
            state.SkipWithError(qPrintable(recorder.problem()));
            return;
        }
        bytes = folderBytes(dir.path());
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
}

void guidePdf(benchmark::State& state)
{
    exportCommand(state, Kind::pdf);
}
BENCHMARK(guidePdf)->Arg(1600)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();

void guideHtml(benchmark::State& state)
{
    exportCommand(state, Kind::html);
}
BENCHMARK(guideHtml)->Arg(1600)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();

void guideMarkdown(benchmark::State& state)
{
    exportCommand(state, Kind::markdown);
}
BENCHMARK(guideMarkdown)->Arg(1600)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();

// img2pdf of the marked pictures the Markdown export writes, as they are or as RGBA.
void img2pdf(benchmark::State& state, bool rgba)
{
    const StepGuide& g = guide(int(state.range(0)));
    QTemporaryDir dir;
    Answers answers(dir.path());
    StepGuideRecorder recorder(&answers);
    recorder.setGuide(g);
    recorder.exportMarkdown();
    if (!recorder.problem().isEmpty()) {
        state.SkipWithError("the Markdown export failed");
        return;
    }
    QStringList arguments;
    for (int n = 1; n <= g.steps.size(); ++n) {
        QString path = QDir(dir.filePath(g.fileName())).filePath(QStringLiteral("step-%1.png").arg(n));
        if (rgba) {
            const QString again = dir.filePath(QStringLiteral("rgba-%1.png").arg(n));
            QImageWriter(again, "png").write(QImage(path).convertToFormat(QImage::Format_ARGB32));
            path = again;
        }
        arguments << path;
    }
    const QString out = dir.filePath(QStringLiteral("peer.pdf"));
    arguments << QStringLiteral("-o") << out;
    for (auto _ : state) {
        QProcess peer;
        peer.start(QStringLiteral("img2pdf"), arguments);
        if (!peer.waitForFinished(-1) || peer.exitCode() != 0) {
            state.SkipWithError("img2pdf failed (is it installed?)");
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(out).size());
}

void img2pdfOfMarkdownImages(benchmark::State& state)
{
    img2pdf(state, false);
}
BENCHMARK(img2pdfOfMarkdownImages)->Arg(1600)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();

void img2pdfOfRgbaImages(benchmark::State& state)
{
    img2pdf(state, true);
}
BENCHMARK(img2pdfOfRgbaImages)->Arg(1600)->Arg(1920)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
