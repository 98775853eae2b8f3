// The editor canvas over a busy 4K screenshot: 100 annotations, 5 of them blurs, in a
// 1600 x 900 view. Repaints with nothing changed (without and with a lens), after a markup
// moved (blurs cached, markups drawn anew), with the blurs made anew, and one drag step of
// a new arrow (the step and the repaint it causes).
#include "busy_screenshot.h"
#include "editor/markup_canvas.h"
#include "model/markup.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QList<Markup> annotations(bool withLens)
{
    return BusyScreenshot::hundredOfEveryKind(withLens);
}

struct Scene {
    explicit Scene(bool withLens = false)
    {
        canvas.resize(1600, 900);
        in.image = BusyScreenshot::picture();
        in.marks = annotations(withLens);
        canvas.setInputs(in, {});
    }
    void paint()
    {
        QPainter painter(&frame);
        canvas.paint(painter);
    }

    MarkupCanvas canvas;
    MarkupCanvas::Inputs in;
    QImage frame{1600, 900, QImage::Format_ARGB32_Premultiplied};
};

void repaintCached(benchmark::State& state)
{
    Scene scene(state.range(0) != 0);
    scene.paint();
    for (auto _ : state)
        scene.paint();
}
BENCHMARK(repaintCached)->Arg(0)->Arg(1)->ArgName("lens")->Unit(benchmark::kMillisecond);

void repaintAfterAMove(benchmark::State& state)
{
    Scene scene;
    QList<Markup> moved = scene.in.marks;
    moved[10].points[1] += QPointF(0.01, 0.01); // an arrow, not a blur
    const QList<Markup> lists[] = {scene.in.marks, moved};
    int turn = 0;
    for (auto _ : state) {
        scene.in.marks = lists[turn++ % 2];
        scene.canvas.setInputs(scene.in, {});
        scene.paint();
    }
}
BENCHMARK(repaintAfterAMove)->Unit(benchmark::kMillisecond);

void repaintUncached(benchmark::State& state)
{
    Scene scene;
    // Two equal pictures that are different objects: each repaint blurs anew.
    const QImage pictures[] = {scene.in.image, scene.in.image.copy()};
    int turn = 0;
    for (auto _ : state) {
        scene.in.image = pictures[turn++ % 2];
        scene.canvas.setInputs(scene.in, {});
        scene.paint();
    }
}
BENCHMARK(repaintUncached)->Unit(benchmark::kMillisecond);

void arrowDragStep(benchmark::State& state)
{
    Scene scene;
    scene.paint();
    scene.canvas.press(QPointF(300, 300));
    int step = 0;
    for (auto _ : state) {
        scene.canvas.drag(QPointF(400 + step % 800, 350 + step % 400));
        scene.paint();
        ++step;
    }
    scene.canvas.release(QPointF(400, 350));
}
BENCHMARK(arrowDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
