// Reading the text of a 1920x1080 screenshot, dense interface text and a sparse page, beside
// the tesseract command on the same PNG in the same run; then the simplify analysis of the
// same pictures, and a 40,000-row stitched page. Counters: words = share of the known words
// found; cpu_ms = processor time per reading, all threads (ours) or the command's; for ours
// also the time of the very first reading, engines loaded on the way; peak_MB = the peak
// resident memory of the process doing the reading (ours: this one, from before its engines
// load, which was before_MB; the command: the largest of its runs).
// Tesseract's OpenMP threads are off (OMP_THREAD_LIMIT=1), as in the program; the command
// also runs once with them, as from a plain shell.
#include "reader_bench.h"
#include "support/process_memory.h"

#include "platform/tesseract/tesseract_recognizer.h"
#include "recognition/simplify_detection.h"
#include "recognition/text_recognition.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <future>
#include <sys/resource.h>
#include <unistd.h>
#include <memory>

namespace {

const QStringList vocabulary =
    QStringLiteral("Account Settings Profile Display Network Storage Privacy Security Updates Keyboard Mouse Sound "
                   "Battery Printers Sharing Desktop Documents Downloads Pictures Music Videos Trash Recent Favourites "
                   "Project Release Build Deploy Review Branch Commit Status Pending Approved Rejected Draft Archive "
                   "Invoice Customer Order Shipping Payment Balance Amount Total Quantity Price Discount Region Country "
                   "Monday Tuesday Wednesday Thursday Friday January February March April Meeting Calendar Contacts "
                   "Message Inbox Outbox Reply Forward Delete Search Filter Export Import Upload Window Panel Toolbar "
                   "Library Gallery Editor Preview Capture Recording Timeline Marker Caption Layout Camera Microphone "
                   "Server Client Database Schema Table Column Index Query Report Metrics Dashboard Alerts Incident "
                   "Priority Owner Assignee Milestone Sprint Backlog Feature Bugfix Hotfix Version Stable Nightly")
        .split(u' ', Qt::SkipEmptyParts);

struct Screenshot {
    QImage image;
    QStringList words; // every word drawn, as drawn
};

QString pick(QRandomGenerator& random)
{
    return vocabulary[random.bounded(int(vocabulary.size()))];
}

QFont dejaVu(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void drawWords(QPainter& painter, Screenshot& shot, QRandomGenerator& random, const QPointF& at, int count)
{
    QStringList line;
    for (int i = 0; i < count; ++i)
        line.append(pick(random));
    painter.drawText(at, line.join(u' '));
    shot.words.append(line);
}

// An application window full of small interface text: menu bar, sidebar, a table, an inspector.
Screenshot denseScreenshot()
{
    Screenshot shot{QImage(1920, 1080, QImage::Format_RGB32), {}};
    shot.image.fill(QColor(0xF6F7F9));
    QRandomGenerator random(7);
    QPainter painter(&shot.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(dejaVu(13));

    painter.fillRect(0, 0, 1920, 40, QColor(0xE9EBEF));
    painter.setPen(QColor(0x1D1F24));
    drawWords(painter, shot, random, {16, 25}, 8);

    painter.fillRect(0, 40, 260, 1040, QColor(0xEEF0F4));
    for (int y = 74; y < 1060; y += 30)
        drawWords(painter, shot, random, {24, double(y)}, 2);

    for (int row = 0; row < 40; ++row) {
        const int y = 80 + row * 24;
        if (row % 2)
            painter.fillRect(280, y - 17, 1280, 24, QColor(0xFFFFFF));
        for (int column = 0; column < 6; ++column)
            drawWords(painter, shot, random, {296.0 + column * 210, double(y)}, 1);
    }

    painter.setFont(dejaVu(12));
    painter.fillRect(1580, 40, 340, 1040, QColor(0xFBFBFC));
    painter.setPen(QColor(0x50545C));
    for (int y = 80; y < 1060; y += 26)
        drawWords(painter, shot, random, {1600, double(y)}, 3);
    return shot;
}

// A landing page: a heading, a paragraph, three buttons and a few coloured cards.
Screenshot sparseScreenshot()
{
    Screenshot shot{QImage(1920, 1080, QImage::Format_RGB32), {}};
    shot.image.fill(Qt::white);
    QRandomGenerator random(11);
    QPainter painter(&shot.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(dejaVu(34, true));
    painter.setPen(QColor(0x20242D));
    drawWords(painter, shot, random, {160, 180}, 3);

    painter.setFont(dejaVu(16));
    painter.setPen(QColor(0x50545C));
    drawWords(painter, shot, random, {160, 240}, 9);
    drawWords(painter, shot, random, {160, 266}, 7);

    for (int i = 0; i < 3; ++i) {
        const QRectF button(160 + i * 220, 320, 190, 44);
        painter.setBrush(i == 0 ? QColor(0x4F6BED) : QColor(0xE9EBEF));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(button, 8, 8);
        painter.setPen(i == 0 ? Qt::white : QColor(0x20242D));
        const QString word = pick(random);
        painter.drawText(button, Qt::AlignCenter, word);
        shot.words.append(word);
    }

    const QColor cards[] = {QColor(0xFFE3D6), QColor(0xDDF3E4), QColor(0xDCE6FF)};
    for (int i = 0; i < 3; ++i) {
        const QRectF card(160 + i * 540, 500, 500, 360);
        painter.setPen(Qt::NoPen);
        painter.setBrush(cards[i]);
        painter.drawRoundedRect(card, 14, 14);
        painter.setBrush(QColor(0xFF654F));
        painter.drawEllipse(QRectF(card.left() + 30, card.top() + 30, 48, 48));
        painter.setPen(QColor(0x20242D));
        drawWords(painter, shot, random, {card.left() + 30, card.top() + 130}, 2);
        painter.setPen(QColor(0x50545C));
        drawWords(painter, shot, random, {card.left() + 30, card.top() + 170}, 4);
    }
    return shot;
}

const Screenshot& screenshot(int which)
{
    static const Screenshot dense = denseScreenshot();
    static const Screenshot sparse = sparseScreenshot();
    return which == 0 ? dense : sparse;
}

const char* nameOf(int which)
{
    return which == 0 ? "dense" : "sparse";
}

QString readWith(TesseractRecognizer& recognizer, const QImage& image)
{
    std::promise<QList<RecognizedLine>> promise;
    recognizer.recognize(image, [&](QList<RecognizedLine> lines, std::exception_ptr error) {
        if (error)
            promise.set_exception(error);
        else
            promise.set_value(std::move(lines));
    });
    return TextRecognition::plainText(promise.get_future().get());
}

using ProcessMemory::peakMegabytes;
using ProcessMemory::resetPeak;

// `smallLine` -1 reads as the program does; 0 reads every band as it is, a huge one every
// band at twice the size (as the reader did before it looked at the line heights first).
void ours(benchmark::State& state, int which, int smallLine)
{
    const Screenshot& shot = screenshot(which);
    TesseractRecognizer::Options options;
    if (smallLine >= 0)
        options.smallLine = smallLine;
    if (smallLine > 1000)
        options.upscale = 2.0;
    // The process's peak from here on: its own baseline, the engines and the readings.
    resetPeak();
    state.counters["before_MB"] = peakMegabytes();
    TesseractRecognizer recognizer(options);
    QElapsedTimer first;
    first.start();
    QString text = readWith(recognizer, shot.image);
    state.counters["first_ms"] = double(first.elapsed());
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    for (auto _ : state)
        text = readWith(recognizer, shot.image);
    state.counters["cpu_ms"] = (cpuSeconds(RUSAGE_SELF) - cpuBefore) * 1000 / double(state.iterations());
    state.counters["words"] = wordAccuracy(shot.words, text);
    state.counters["peak_MB"] = peakMegabytes();
}

// With `openmp`, the command gets Tesseract's own OpenMP threads, as in a plain shell.
void command(benchmark::State& state, int which, bool openmp)
{
    const Screenshot& shot = screenshot(which);
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("%1.png").arg(nameOf(which)));
    shot.image.save(png);
    QString text;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    double peak = 0;
    for (auto _ : state) {
        QProcess process;
        if (openmp) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("OMP_THREAD_LIMIT"));
            process.setProcessEnvironment(environment);
        }
        // Through time(1): a child forked from this process would count this process's
        // memory as its own peak.
        process.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-f"), QStringLiteral("peak %M"),
                                                         QStringLiteral("tesseract"), png, QStringLiteral("stdout"),
                                                         QStringLiteral("-l"), QStringLiteral("eng")});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the tesseract command did not run");
            return;
        }
        text = QString::fromUtf8(process.readAllStandardOutput());
        const QRegularExpressionMatch reported =
            QRegularExpression(QStringLiteral("peak (\\d+)")).match(QString::fromUtf8(process.readAllStandardError()));
        peak = std::max(peak, reported.captured(1).toDouble() / 1024);
    }
    state.counters["cpu_ms"] = (cpuSeconds(RUSAGE_CHILDREN) - cpuBefore) * 1000 / double(state.iterations());
    state.counters["words"] = wordAccuracy(shot.words, text);
    state.counters["peak_MB"] = peak;
}

void simplify(benchmark::State& state, int which)
{
    const Screenshot& shot = screenshot(which);
    TesseractRecognizer recognizer;
    std::promise<QList<RecognizedLine>> promise;
    recognizer.recognize(shot.image, [&](QList<RecognizedLine> lines, std::exception_ptr) { promise.set_value(lines); });
    const QList<QRectF> texts = TextRecognition::regions(promise.get_future().get(), shot.image.size());
    for (auto _ : state) {
        QList<QRectF> objects = SimplifyDetection::objectRects(shot.image, texts);
        benchmark::DoNotOptimize(objects.data());
    }
}

// A stitched page 1920 x 40,000 with a line of text every 400 rows. Counters: the picture's
// own size and the peak memory above it while it is read, engines included.
void tallPage(benchmark::State& state)
{
    Screenshot shot{QImage(1920, 40000, QImage::Format_RGB32), {}};
    shot.image.fill(Qt::white);
    QRandomGenerator random(5);
    {
        QPainter painter(&shot.image);
        painter.setFont(dejaVu(15));
        painter.setPen(QColor(0x20242D));
        for (int y = 200; y < 40000; y += 400)
            drawWords(painter, shot, random, {60, double(y)}, 6);
    }
    QString text;
    for (auto _ : state) {
        TesseractRecognizer recognizer;
        resetPeak();
        const double before = peakMegabytes();
        text = readWith(recognizer, shot.image);
        state.counters["extra_MB"] = peakMegabytes() - before;
    }
    state.counters["picture_MB"] = double(shot.image.sizeInBytes()) / (1024 * 1024);
    state.counters["words"] = wordAccuracy(shot.words, text);
}

void registerAll()
{
    for (int which : {0, 1}) {
        const std::string name = nameOf(which);
        benchmark::RegisterBenchmark(("recognize/" + name + "/ours").c_str(), ours, which, -1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("recognize/" + name + "/ours_always_2x").c_str(), ours, which, 1 << 20)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("recognize/" + name + "/ours_1x").c_str(), ours, which, 0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("recognize/" + name + "/tesseract_command").c_str(), command, which, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("recognize/" + name + "/tesseract_command_openmp").c_str(), command, which, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
    }
    benchmark::RegisterBenchmark("recognize/tall_page/ours", tallPage)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    for (int which : {0, 1})
        benchmark::RegisterBenchmark((std::string("simplify/") + nameOf(which)).c_str(), simplify, which)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    return runReaderBenchmarks(argc, argv, registerAll);
}
