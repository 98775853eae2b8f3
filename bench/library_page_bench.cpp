// The library page over the scan benchmark's 10,000 captures: the first screen of cards after
// the scan, one search keystroke, and the memory while scrolling to the end.
#include "library/capture_grid_model.h"
#include "library/capture_text_index.h"
#include "library/library.h"
#include "library/library_page_view.h"
#include "library/thumbnail_cache.h"
#include "platform/file_manager.h"
#include "platform/memory_defaults.h"
#include "platform/tesseract/tesseract_recognizer.h"
#include "scan_library_layout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class NoFileManager : public FileManager {
public:
    void showItem(const QString&) override {}
};

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// One library for every benchmark: generating it takes longer than all of them.
struct Fixture {
    QTemporaryDir tmp;
    MemoryDefaults defaults;
    std::unique_ptr<Library> library;
    TesseractRecognizer recognizer;
    std::unique_ptr<CaptureTextIndex> index;
    NoFileManager files;

    Fixture()
    {
        const QString root = tmp.filePath(QStringLiteral("Kelvoran"));
        ScanLibraryLayout::fill(root);
        library = std::make_unique<Library>(root, defaults, tmp.filePath(QStringLiteral("fallback")));
        index = std::make_unique<CaptureTextIndex>(recognizer, tmp.filePath(QStringLiteral("index.json")));
    }
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

struct Page {
    CaptureGridModel model;
    ThumbnailCache thumbnails;
    LibraryPageView view;

    explicit Page(Fixture& f)
        : model(*f.library, f.index.get()),
          view(model, thumbnails, *f.library, f.index.get(), f.files, [](const QString&) {})
    {
        view.resize(990, 740);
    }

    // Draws what is in view until every picture it asked for has been read.
    void drawSettled()
    {
        view.grid().doItemsLayout(); // the view lays items out late, on a timer
        do {
            view.grid().viewport()->repaint();
            while (thumbnails.busy())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        } while (thumbnails.busy());
        view.grid().viewport()->repaint();
    }
};

void BM_FirstScreenOfCardsAfterTheScan(benchmark::State& state)
{
    Fixture& f = fixture();
    if (f.library->projects().size() != 10000)
        state.SkipWithError("the generated library did not scan completely");
    for (auto _ : state) {
        Page page(f);
        page.view.show();
        QCoreApplication::processEvents();
        page.drawSettled();
        state.PauseTiming();
        page.view.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstScreenOfCardsAfterTheScan)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchKeystroke(benchmark::State& state)
{
    Fixture& f = fixture();
    Page page(f);
    page.view.show();
    page.drawSettled();
    // Typing "Shot 12" and deleting it again, one keystroke per iteration.
    const QString word = QStringLiteral("Shot 12");
    QStringList typed;
    for (int i = 1; i <= word.size(); ++i)
        typed.append(word.left(i));
    for (int i = word.size() - 1; i >= 0; --i)
        typed.append(word.left(i));
    int next = 0;
    for (auto _ : state) {
        page.model.setSearch(typed[next++ % typed.size()]);
        page.view.grid().doItemsLayout();
        page.view.grid().viewport()->repaint();
    }
    state.counters["shown"] = page.model.rowCount();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(28);

void BM_ScrollToTheEnd(benchmark::State& state)
{
    Fixture& f = fixture();
    double peak = 0;
    for (auto _ : state) {
        Page page(f);
        page.view.show();
        page.drawSettled();
        QScrollBar* bar = page.view.grid().verticalScrollBar();
        for (int value = 0; value < bar->maximum(); value += page.view.grid().viewport()->height()) {
            bar->setValue(value);
            page.drawSettled();
            peak = std::max(peak, residentMegabytes());
        }
        bar->setValue(bar->maximum());
        page.drawSettled();
        peak = std::max(peak, residentMegabytes());
        state.counters["steps"] = bar->maximum() / page.view.grid().viewport()->height();
        state.counters["last_shown_row"] =
            page.view.grid().indexAt(QPoint(20, page.view.grid().viewport()->height() - 40)).row();
    }
    state.counters["peak_rss_mb"] = peak;
}
BENCHMARK(BM_ScrollToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
