// The PDF of a 50-step guide with 1600 x 1067 screenshots, beside img2pdf (a plain lossless
// conversion) of the 50 marked PNGs that the Markdown export writes for the same guide. Both
// run in one program, so the machine's load weighs on both alike; the counters give the
// file sizes.
#include "guides/guide_file_asker.h"
#include "guides/guide_pdf.h"
#include "guides/step_guide.h"
#include "guides/step_guide_recorder.h"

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

const StepGuide& guide()
{
    static const StepGuide guide = [] {
        benchApplication();
        StepGuide g;
        g.title = QStringLiteral("Fifty steps");
        g.author = QStringLiteral("Bench");
        for (int i = 0; i < 50; ++i)
            g.steps.append(GuideStep(QStringLiteral("Press Continue on screen %1.").arg(i + 1), stepScreenshot(i),
                                     {0.2 + 0.012 * i, 0.3 + 0.01 * i}));
        return g;
    }();
    return guide;
}

class FolderAnswer : public GuideFileAsker {
public:
    explicit FolderAnswer(QString folder) : folder_(std::move(folder)) {}
    std::optional<QString> chooseFolder(const QString&) override { return folder_; }
    std::optional<QString> chooseFileToSave(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> chooseGuideLocation(const GuideLocation&) override { return std::nullopt; }
    std::optional<QString> chooseFileToOpen(const QString&, Readable) override { return std::nullopt; }
    bool confirm(const QString&, const QString&, const QString&) override { return false; }

private:
    QString folder_;
};

void guidePdf(benchmark::State& state)
{
    qsizetype size = 0;
    for (auto _ : state)
        size = renderGuidePDF(guide()).size();
    state.counters["bytes"] = double(size);
}
BENCHMARK(guidePdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void img2pdfOfMarkdownImages(benchmark::State& state)
{
    QTemporaryDir dir;
    FolderAnswer answer(dir.path());
    StepGuideRecorder recorder(&answer);
    recorder.setGuide(guide());
    recorder.exportMarkdown();
    if (!recorder.problem().isEmpty()) {
        state.SkipWithError("the Markdown export failed");
        return;
    }
    QStringList arguments;
    for (int n = 1; n <= 50; ++n)
        arguments << QDir(dir.filePath(guide().fileName())).filePath(QStringLiteral("step-%1.png").arg(n));
    const QString out = dir.filePath(QStringLiteral("peer.pdf"));
    arguments << QStringLiteral("-o") << out;
    for (auto _ : state) {
        QProcess img2pdf;
        img2pdf.start(QStringLiteral("img2pdf"), arguments);
        if (!img2pdf.waitForFinished(-1) || img2pdf.exitCode() != 0) {
            state.SkipWithError("img2pdf failed (is it installed?)");
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(out).size());
}
BENCHMARK(img2pdfOfMarkdownImages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
