// The editor canvas over a busy 4K screenshot: 100 annotations, 5 of them blurs, in a
// 1600 x 900 view. A repaint with the blurred picture cached, one without, and one drag step
// of a new arrow (the step and the repaint it causes).
#include "editor/markup_canvas.h"
#include "model/markup.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

namespace {

QImage screenshot()
{
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xEE, 0xF1, 0xF5));
    QPainter p(&image);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    for (int y = 60; y < 2160; y += 28)
        p.drawText(40, y, QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit %1").arg(y));
    p.fillRect(QRect(2400, 200, 1200, 800), QColor(0x3D, 0x7E, 0xE0));
    return image;
}

QList<Markup> annotations(bool withLens)
{
    std::mt19937 random(25);
    std::uniform_real_distribution<double> at(0.02, 0.85), size(0.02, 0.12);
    const QStringList colours = {"E5322D", "1F6FEB", "22A559", "8250DF", "FFD33D"};
    auto box = [&] {
        const QPointF a(at(random), at(random));
        return QList<QPointF>{a, a + QPointF(size(random), size(random))};
    };
    QList<Markup> marks;
    auto add = [&](int count, MarkupTool tool, auto&& points) {
        for (int i = 0; i < count; ++i) {
            Markup m(tool, points(), colours[i % colours.size()]);
            if (i % 5 == 0) {
                MarkupStyle style;
                style.shadow = true;
                style.fill = tool == MarkupTool::rectangle;
                m.style = style;
            }
            m.text = tool == MarkupTool::number ? QString::number(i + 1) : QStringLiteral("Check this setting");
            m.fontSize = 0.02;
            if (tool == MarkupTool::blur)
                m.blurRadius = 6 + 8 * i;
            if (tool == MarkupTool::magnify)
                m.sourceRect = QRectF(at(random), at(random), 0.04, 0.04);
            marks.append(m);
        }
    };
    add(5, MarkupTool::blur, box);
    add(25, MarkupTool::arrow, box);
    add(15, MarkupTool::rectangle, box);
    add(10, MarkupTool::ellipse, box);
    add(10, MarkupTool::pen, [&] {
        QList<QPointF> points{QPointF(at(random), at(random))};
        for (int i = 0; i < 20; ++i)
            points.append(points.last() + QPointF(size(random) / 4, size(random) / 4 - 0.015));
        return points;
    });
    add(10, MarkupTool::highlight, box);
    add(10, MarkupTool::text, box);
    add(withLens ? 9 : 10, MarkupTool::number, box);
    add(3, MarkupTool::redact, box);
    add(2, MarkupTool::simplify, box);
    if (withLens)
        add(1, MarkupTool::magnify, box);
    return marks;
}

struct Scene {
    explicit Scene(bool withLens = false)
    {
        canvas.resize(1600, 900);
        in.image = screenshot();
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
