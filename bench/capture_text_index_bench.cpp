// The text index: one search over 10,000 indexed screenshots of about 2 KB of text each
// (every capture asked in turn, as the main window asks), the prune and the loading of such
// an index; then indexing a library of window-sized screenshots with the real reader, beside
// the tesseract command on the same PNG files in the same run. Counters: shots_per_s,
// cpu_ms_per_shot (all threads, or the commands), and words = share of the drawn words found.
#include "reader_bench.h"

#include "library/capture_text_index.h"
#include "library/library.h"
#include "model/json_codec.h"
#include "platform/memory_defaults.h"
#include "platform/tesseract/tesseract_recognizer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

const QStringList words =
    QStringLiteral("alpha bridge candle desert engine forest garden harbor island jacket kettle ladder meadow "
                   "needle orange pencil quarry ribbon saddle tunnel umbrella valley window yellow zipper anchor "
                   "basket cactus dragon eleven falcon glider hammer igloo jungle kernel lemon magnet nickel "
                   "oyster parrot rocket silver tomato velvet walnut summer winter spring autumn morning evening "
                   "account balance invoice payment shipping customer release deploy review branch status")
        .split(u' ', Qt::SkipEmptyParts);

QString pick(QRandomGenerator& random)
{
    return words[random.bounded(int(words.size()))];
}

constexpr int entryCount = 10000;
constexpr char rareWord[] = "Zeppelin"; // in every hundredth text
constexpr char commonWord[] = "meadow";

// Runs the event loop until the index file has been read.
void waitForLoad(CaptureTextIndex& index)
{
    if (!index.loading())
        return;
    QEventLoop loop;
    QObject::connect(&index, &CaptureTextIndex::loaded, &loop, &QEventLoop::quit);
    loop.exec();
}

// 10,000 screenshots and their index, every entry current.
struct BigIndex {
    QTemporaryDir folder;
    MemoryDefaults defaults;
    std::unique_ptr<Library> library;
    QList<CaptureProject> projects;
    QString storage;
    TesseractRecognizer unused{TesseractRecognizer::Options{.workers = 1}};
    std::unique_ptr<CaptureTextIndex> index;

    BigIndex()
    {
        library = std::make_unique<Library>(folder.filePath("Captures"), defaults, folder.filePath("fallback"));
        const QString image = folder.filePath("shot.png");
        QImage(8, 8, QImage::Format_RGB32).save(image);
        QRandomGenerator random(3);
        CaptureTextIndex::Entries entries;
        for (int i = 0; i < entryCount; ++i) {
            CaptureProject project(QStringLiteral("Screenshot %1").arg(i), QStringLiteral("image"), 1280, 800);
            project.savedImagePath = image;
            project.image = QStringLiteral("shot.png");
            QString text;
            while (text.size() < 2000)
                text += pick(random) + (random.bounded(8) == 0 ? u'\n' : u' ');
            if (i % 100 == 0)
                text += QString::fromLatin1(rareWord);
            text += QString::fromLatin1(commonWord);
            entries.insert(project.id.toString(QUuid::WithoutBraces).toUpper(),
                           {CaptureTextIndex::signature(project, *library), text});
            projects.append(project);
        }
        storage = folder.filePath("text-index.json");
        QFile file(storage);
        file.open(QIODevice::WriteOnly);
        file.write(Json::encode(entries, Json::Compact));
        file.close();
        index = std::make_unique<CaptureTextIndex>(unused, storage);
        waitForLoad(*index);
    }
};

BigIndex& bigIndex()
{
    static BigIndex big;
    return big;
}

void query(benchmark::State& state, const char* text)
{
    BigIndex& big = bigIndex();
    const QString search = QString::fromLatin1(text);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const CaptureProject& project : big.projects)
            found += big.index->matches(project, *big.library, search);
    }
    state.counters["found"] = found;
    state.counters["entries"] = double(big.index->entries().size());
}

void prune(benchmark::State& state)
{
    BigIndex& big = bigIndex();
    for (auto _ : state)
        big.index->prune(big.projects, *big.library);
    state.counters["entries"] = double(big.index->entries().size());
}

void load(benchmark::State& state)
{
    BigIndex& big = bigIndex();
    for (auto _ : state) {
        CaptureTextIndex loaded(big.unused, big.storage);
        waitForLoad(loaded);
        benchmark::DoNotOptimize(loaded.entries().size());
    }
    state.counters["file_MB"] = double(QFileInfo(big.storage).size()) / (1024 * 1024);
}

// A window of 1280 x 800 with a title bar and 28 lines of body text; each seed its own words.
QImage windowShot(int seed, QStringList& drawn)
{
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(QColor(0xF8F9FB));
    QRandomGenerator random(seed);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    painter.setFont(font);
    painter.fillRect(0, 0, 1280, 36, QColor(0xE6E8EC));
    painter.setPen(QColor(0x1D1F24));
    for (int y = 24, row = 0; y < 780; y += 27, ++row) {
        QStringList line;
        for (int i = 0; i < (row == 0 ? 4 : 9); ++i)
            line.append(pick(random));
        painter.drawText(QPointF(row == 0 ? 16 : 40, y + (row == 0 ? 0 : 20)), line.join(u' '));
        drawn.append(line);
    }
    return image;
}

constexpr int shotCount = 12;

// A real library holding `shotCount` screenshots, their PNG files and the words drawn.
struct ShotLibrary {
    QTemporaryDir folder;
    MemoryDefaults defaults;
    std::unique_ptr<Library> library;
    QStringList files;
    QStringList drawn;

    ShotLibrary()
    {
        library = std::make_unique<Library>(folder.filePath("Captures"), defaults, folder.filePath("fallback"));
        for (int i = 0; i < shotCount; ++i) {
            const QImage image = windowShot(100 + i, drawn);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "png");
            const CaptureProject added =
                library->addScreenshot(png, library->newScreenshotURL(QStringLiteral("Window %1").arg(i)),
                                       CaptureProject(QStringLiteral("x"), QStringLiteral("image"), 1280, 800));
            files.append(*added.savedImagePath);
        }
    }
};

ShotLibrary& shotLibrary()
{
    static ShotLibrary shots;
    return shots;
}

// Waits without spinning, so the main thread takes no processor from the reader.
void waitForRun(CaptureTextIndex& index)
{
    if (!index.busy())
        return;
    QEventLoop loop;
    QObject::connect(&index, &CaptureTextIndex::busyChanged, &loop, &QEventLoop::quit);
    loop.exec();
}

// The reader as it was before it looked at line heights and read several shots at once:
// every band at twice the size, one screenshot at a time.
class OneAtATime : public TextRecognizer {
public:
    explicit OneAtATime(TextRecognizer& inner) : inner_(inner) {}
    void recognize(QImage image, Done done) override { inner_.recognize(std::move(image), std::move(done)); }

private:
    TextRecognizer& inner_;
};

// `before` reads as the program did before: see OneAtATime.
void indexRun(benchmark::State& state, bool before)
{
    ShotLibrary& shots = shotLibrary();
    TesseractRecognizer::Options options;
    if (before) {
        options.smallLine = 1 << 20;
        options.upscale = 2.0;
    }
    TesseractRecognizer tesseract(options);
    OneAtATime oneAtATime(tesseract);
    TextRecognizer& recognizer = before ? static_cast<TextRecognizer&>(oneAtATime) : tesseract;
    {
        // Engines load on first use; that is start-up, not throughput.
        CaptureTextIndex warm(recognizer, shots.folder.filePath("warm.json"));
        warm.update(*shots.library);
        waitForRun(warm);
    }
    QString text;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        const QString storage = shots.folder.filePath("index.json");
        QFile::remove(storage);
        CaptureTextIndex index(recognizer, storage);
        index.update(*shots.library);
        waitForRun(index);
        text.clear();
        for (const CaptureTextIndex::Entry& entry : index.entries())
            text += entry.text + u'\n';
    }
    state.counters["shots_per_s"] =
        benchmark::Counter(double(shotCount) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_shot"] =
        (cpuSeconds(RUSAGE_SELF) - cpuBefore) * 1000 / double(shotCount * state.iterations());
    state.counters["words"] = wordAccuracy(shots.drawn, text);
}

// The command on every file, `parallel` processes at a time.
void commandRun(benchmark::State& state, int parallel)
{
    ShotLibrary& shots = shotLibrary();
    QString text;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        text.clear();
        for (int first = 0; first < shots.files.size(); first += parallel) {
            std::vector<std::unique_ptr<QProcess>> running;
            for (int i = first; i < std::min(first + parallel, int(shots.files.size())); ++i) {
                running.push_back(std::make_unique<QProcess>());
                running.back()->start(QStringLiteral("tesseract"), {shots.files[i], QStringLiteral("stdout"),
                                                                    QStringLiteral("-l"), QStringLiteral("eng")});
            }
            for (const auto& process : running) {
                if (!process->waitForFinished(60000) || process->exitCode() != 0) {
                    state.SkipWithError("the tesseract command did not run");
                    return;
                }
                text += QString::fromUtf8(process->readAllStandardOutput());
            }
        }
    }
    state.counters["shots_per_s"] =
        benchmark::Counter(double(shotCount) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_shot"] =
        (cpuSeconds(RUSAGE_CHILDREN) - cpuBefore) * 1000 / double(shotCount * state.iterations());
    state.counters["words"] = wordAccuracy(shots.drawn, text);
}

void registerAll()
{
    benchmark::RegisterBenchmark("search/10000x2KB/rare_word", query, rareWord)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search/10000x2KB/absent_word", query, "Quokka")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search/10000x2KB/word_in_every_entry", query, "MEADOW")->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search/10000x2KB/prune_all_current", prune)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search/10000x2KB/load_file", load)->Unit(benchmark::kMillisecond);
    const int half = std::max(1, QThread::idealThreadCount() / 2);
    benchmark::RegisterBenchmark(("index/" + std::to_string(shotCount) + "_windows/ours").c_str(), indexRun, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("index/" + std::to_string(shotCount) + "_windows/ours_before").c_str(), indexRun, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark(("index/" + std::to_string(shotCount) + "_windows/tesseract_command").c_str(),
                                 commandRun, 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    // Half the cores' worth of commands side by side: the throughput to match; and one a core,
    // which leaves no core idle.
    QList<int> parallels{half};
    if (QThread::idealThreadCount() != half)
        parallels.append(QThread::idealThreadCount());
    for (const int parallel : parallels) {
        benchmark::RegisterBenchmark(("index/" + std::to_string(shotCount) + "_windows/tesseract_command_"
                                      + std::to_string(parallel) + "_at_once")
                                         .c_str(),
                                     commandRun, parallel)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return runReaderBenchmarks(argc, argv, registerAll);
}
