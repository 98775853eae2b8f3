// Encoding a 1920 x 1080 screenshot for the library at each zlib level, from the pixels a
// display grab gives (opaque ARGB32 premultiplied), with the decode check included. The
// counters give the file size beside the default level's; the library's level is the
// fastest whose file stays within 10 % of it.
#include "library/screenshot_png.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// Something like a desktop: panels, a gradient, lines of text and a photo-like patch.
const QImage& desktop()
{
    static const QImage image = [] {
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 1080);
        sky.setColorAt(0, QColor(40, 70, 120));
        sky.setColorAt(1, QColor(180, 120, 90));
        painter.fillRect(image.rect(), sky);
        painter.fillRect(QRect(0, 0, 1920, 32), QColor(30, 30, 30));
        for (const QRect window : {QRect(80, 90, 1100, 800), QRect(1000, 200, 820, 760)}) {
            painter.fillRect(window, QColor(250, 250, 250));
            painter.fillRect(QRect(window.topLeft(), QSize(window.width(), 36)), QColor(225, 225, 228));
            QFont font;
            font.setPixelSize(15);
            painter.setFont(font);
            painter.setPen(QColor(20, 20, 20));
            for (int y = window.top() + 60; y < window.bottom() - 20; y += 22)
                painter.drawText(window.left() + 20, y,
                                 QStringLiteral("Kelvoran keeps every capture in the library, line %1 of the page.").arg(y));
        }
        QRandomGenerator random(11);
        QImage photo(420, 300, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb((x + random.bounded(40)) % 256, (y + random.bounded(40)) % 256, 128));
        painter.drawImage(QPoint(1300, 600), photo);
        return image;
    }();
    return image;
}

void EncodeScreenshot(benchmark::State& state)
{
    const QImage& image = desktop();
    const int level = int(state.range(0));
    qsizetype size = 0;
    for (auto _ : state) {
        const ScreenshotPng png = ScreenshotPng::encode(image, level);
        size = png.bytes.size();
    }
    static const qsizetype defaultSize = ScreenshotPng::encode(image, 6).bytes.size();
    state.counters["bytes"] = double(size);
    state.counters["of_default"] = double(size) / double(defaultSize);
}

// The old road: RGBA at the default level, then a decode to check it.
void EncodeRgbaDefault(benchmark::State& state)
{
    const QImage& image = desktop();
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        benchmark::DoNotOptimize(QImage::fromData(bytes).size());
    }
}

} // namespace

BENCHMARK(EncodeScreenshot)->DenseRange(1, 9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EncodeRgbaDefault)->Unit(benchmark::kMillisecond)->UseRealTime();
