// Flattening a busy 4K screenshot: 200 annotations of every kind, 10 of them blurs.
#include "busy_screenshot.h"
#include "model/markup.h"
#include "rendering/markup_renderer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

QList<Markup> annotations()
{
    return BusyScreenshot::annotations(12, {{MarkupTool::blur, 10},
                                            {MarkupTool::arrow, 40},
                                            {MarkupTool::rectangle, 30},
                                            {MarkupTool::ellipse, 20},
                                            {MarkupTool::pen, 20},
                                            {MarkupTool::highlight, 20},
                                            {MarkupTool::text, 20},
                                            {MarkupTool::number, 20},
                                            {MarkupTool::redact, 10},
                                            {MarkupTool::simplify, 8},
                                            {MarkupTool::magnify, 2}});
}

void flattenBusyScreenshot(benchmark::State& state)
{
    const QImage source = BusyScreenshot::picture();
    const QList<Markup> marks = annotations();
    for (auto _ : state) {
        QImage flat = MarkupRenderer::render(source, marks);
        benchmark::DoNotOptimize(flat.constBits());
    }
}
BENCHMARK(flattenBusyScreenshot)->Unit(benchmark::kMillisecond);

void flattenBlursOnly(benchmark::State& state)
{
    const QImage source = BusyScreenshot::picture();
    QList<Markup> marks = annotations().mid(0, 10);
    for (auto _ : state) {
        QImage flat = MarkupRenderer::blurred(source, marks);
        benchmark::DoNotOptimize(flat.constBits());
    }
}
BENCHMARK(flattenBlursOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
