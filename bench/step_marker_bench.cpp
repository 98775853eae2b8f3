// The marked picture of one 1600 x 1067 guide step, from stored PNG bytes to PNG bytes
// (decode, draw the pointer, encode), beside ImageMagick's convert drawing the same line and
// circle on the same PNG file and writing a PNG. Both in one run, so the machine's load
// weighs on both alike.
#include "guides/guide_marker_style.h"
#include "guides/guide_step.h"
#include "guides/step_marker.h"
#include "library/image_helpers.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "guide_step_pages.h"

namespace {

// A window-like screenshot with text, as steps are.
const QByteArray& stepPNG()
{
    static const QByteArray bytes = [] {
        benchApplication();
        QImage image(1600, 1067, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xF3, 0xF4, 0xF7));
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, 1600, 44), QColor(0x2B, 0x2F, 0x3A));
        painter.fillRect(QRect(0, 44, 260, 1023), QColor(0xE4, 0xE7, 0xEE));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(QColor(0x20, 0x23, 0x2D));
        for (int y = 80; y < 1040; y += 26)
            painter.drawText(300, y, QStringLiteral("Settings row %1: choose the option, then press Continue.").arg(y));
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }();
    return bytes;
}

const QPointF click(0.62, 0.38);

void markedStepPNG(benchmark::State& state)
{
    const GuideStep step(QStringLiteral("Press Continue."), stepPNG(), click);
    const GuideMarkerStyle style;
    for (auto _ : state) {
        const std::optional<QImage> marked = renderStepMarker(step, 7, style);
        const std::optional<QByteArray> png = marked ? pngData(*marked) : std::nullopt;
        if (!png)
            state.SkipWithError("the step could not be drawn");
        benchmark::DoNotOptimize(png->constData());
    }
}
BENCHMARK(markedStepPNG)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same arrow shaft and badge circle drawn by ImageMagick, file to file.
void convertDrawsLineAndCircle(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("step.png"));
    const QString out = dir.filePath(QStringLiteral("marked.png"));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(stepPNG()) != stepPNG().size()) {
        state.SkipWithError("cannot write the input");
        return;
    }
    file.close();
    const GuideMarkerStyle style;
    const QSizeF size(1600, 1067);
    const QPointF label(style.labelPoint(click, size).x() * size.width(),
                        style.labelPoint(click, size).y() * size.height());
    const QPointF target(click.x() * size.width(), click.y() * size.height());
    const QStringList arguments = {
        in,
        QStringLiteral("-fill"),
        QStringLiteral("none"),
        QStringLiteral("-stroke"),
        QStringLiteral("#6048D9"),
        QStringLiteral("-strokewidth"),
        QStringLiteral("3.5"),
        QStringLiteral("-draw"),
        QStringLiteral("line %1,%2 %3,%4").arg(label.x()).arg(label.y()).arg(target.x()).arg(target.y()),
        QStringLiteral("-fill"),
        QStringLiteral("#6048D9"),
        QStringLiteral("-draw"),
        QStringLiteral("circle %1,%2 %3,%2").arg(label.x()).arg(label.y()).arg(label.x() + 15.75),
        out};
    for (auto _ : state) {
        QProcess convert;
        convert.start(QStringLiteral("/usr/bin/convert"), arguments);
        if (!convert.waitForFinished(-1) || convert.exitCode() != 0) {
            state.SkipWithError("ImageMagick's convert failed (is imagemagick installed?)");
            return;
        }
    }
}
BENCHMARK(convertDrawsLineAndCircle)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
