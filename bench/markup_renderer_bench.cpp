// Flattening a busy 4K screenshot: 200 annotations of every kind, 10 of them blurs.
#include "editor/markup_renderer.h"
#include "model/markup.h"

#include <QGuiApplication>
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

QList<Markup> annotations()
{
    std::mt19937 random(12);
    std::uniform_real_distribution<double> at(0.02, 0.9), size(0.02, 0.12);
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
            if (tool == MarkupTool::blur)
                m.blurRadius = 3 + 4 * i; // 3 ... 39 pixels
            if (tool == MarkupTool::magnify)
                m.sourceRect = QRectF(at(random), at(random), 0.04, 0.04);
            marks.append(m);
        }
    };
    add(10, MarkupTool::blur, box);
    add(40, MarkupTool::arrow, box);
    add(30, MarkupTool::rectangle, box);
    add(20, MarkupTool::ellipse, box);
    add(20, MarkupTool::pen, [&] {
        QList<QPointF> points{QPointF(at(random), at(random))};
        for (int i = 0; i < 20; ++i)
            points.append(points.last() + QPointF(size(random) / 4, size(random) / 4 - 0.015));
        return points;
    });
    add(20, MarkupTool::highlight, box);
    add(20, MarkupTool::text, box);
    add(20, MarkupTool::number, box);
    add(10, MarkupTool::redact, box);
    add(8, MarkupTool::simplify, box);
    add(2, MarkupTool::magnify, box);
    return marks;
}

void flattenBusyScreenshot(benchmark::State& state)
{
    const QImage source = screenshot();
    const QList<Markup> marks = annotations();
    for (auto _ : state) {
        QImage flat = MarkupRenderer::render(source, marks);
        benchmark::DoNotOptimize(flat.constBits());
    }
}
BENCHMARK(flattenBusyScreenshot)->Unit(benchmark::kMillisecond);

void flattenBlursOnly(benchmark::State& state)
{
    const QImage source = screenshot();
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
