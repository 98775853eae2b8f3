// The library page over 10,000 full-screen screenshots (1920 x 1080 PNGs as the library writes
// them), 3,400 of which hold the word "invoice" in their indexed text:
//   - one search keystroke that keeps 3,400 cards ("invoic" ⇄ "invoice"), filter and repaint
//   - the same keystroke typed into the search field, from the key press to the grid's last
//     repaint, with the page wired as the program wires it
//   - a fast scroll to the end (a paint every few screens, no waiting), then the time until
//     every card of the last screen shows its picture
#include "library/capture_grid_model.h"
#include "library/capture_text_index.h"
#include "library/library.h"
#include "library/library_page_view.h"
#include "library/screenshot_png.h"
#include "library/thumbnail_cache.h"
#include "model/json_codec.h"
#include "platform/file_manager.h"
#include "platform/memory_defaults.h"
#include "platform/tesseract/tesseract_recognizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFile>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace {

constexpr int captures = 10000;

class NoFileManager : public FileManager {
public:
    void showItem(const QString&) override {}
};

// A screen of a busy desktop: text in columns, a few panels.
QImage screen()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF5, 0xF7));
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 1920, 40), QColor(0x2B, 0x2D, 0x31));
    p.fillRect(QRect(0, 40, 300, 1040), QColor(0xE8, 0xEA, 0xED));
    p.fillRect(QRect(1300, 120, 560, 380), QColor(0x3D, 0x7E, 0xE0));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    for (int y = 70; y < 1080; y += 22)
        p.drawText(330, y, QStringLiteral("Invoice %1 — item, quantity, price, amount due by the end of the month").arg(y));
    for (int y = 70; y < 1080; y += 30)
        p.drawText(20, y, QStringLiteral("Folder %1").arg(y));
    return image;
}

QString indexedText(int i)
{
    QString text;
    for (int line = 0; line < 40; ++line)
        text += QStringLiteral("Quarterly report %1 line %2 totals and remarks\n").arg(i).arg(line);
    // 34 of every 100 screenshots.
    if (i % 100 < 34)
        text += QStringLiteral("Invoice due\n");
    return text;
}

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
        const QString shots = root + QStringLiteral("/Screenshots");
        QDir().mkpath(shots);
        const QString seed = tmp.filePath(QStringLiteral("seed.png"));
        QFile file(seed);
        if (file.open(QIODevice::WriteOnly))
            file.write(ScreenshotPng::encode(screen()).bytes);
        file.close();
        // One picture under every name: the disk holds it once, the reader decodes it each time.
        for (int i = 0; i < captures; ++i) {
            const QByteArray name = QFile::encodeName(QStringLiteral("%1/Screenshot %2.png").arg(shots).arg(i));
            if (::link(QFile::encodeName(seed).constData(), name.constData()) != 0)
                QFile::copy(seed, QString::fromLocal8Bit(name));
        }
        library = std::make_unique<Library>(root, defaults, tmp.filePath(QStringLiteral("fallback")));
        CaptureTextIndex::Entries entries;
        const QList<CaptureProject>& projects = library->projects();
        for (int i = 0; i < projects.size(); ++i)
            entries.insert(projects[i].id.toString(QUuid::WithoutBraces).toUpper(),
                           {CaptureTextIndex::signature(projects[i], *library), indexedText(i)});
        const QString storage = tmp.filePath(QStringLiteral("index.json"));
        QFile indexFile(storage);
        if (indexFile.open(QIODevice::WriteOnly))
            indexFile.write(Json::encode(entries, Json::Compact));
        indexFile.close();
        index = std::make_unique<CaptureTextIndex>(recognizer, storage);
        while (index->loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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
    QSet<QUuid> loaded;

    explicit Page(Fixture& f)
        : model(*f.library, f.index.get()),
          view(model, thumbnails, *f.library, f.index.get(), f.files, [](const QString&) {})
    {
        view.resize(1400, 900);
        QObject::connect(&thumbnails, &ThumbnailCache::loaded, &view, [this](const QUuid& id) { loaded.insert(id); });
        view.show();
        view.grid().doItemsLayout();
    }

    // The captures whose cards are on screen now.
    QList<QUuid> onScreen() const
    {
        QListView& grid = view.grid();
        QList<QUuid> ids;
        const QSize cell = grid.gridSize();
        for (int y = cell.height() / 2 - cell.height(); y < grid.viewport()->height() + cell.height(); y += cell.height() / 2) {
            for (int x = cell.width() / 2; x < grid.viewport()->width(); x += cell.width()) {
                const QModelIndex index = grid.indexAt(QPoint(x, y));
                if (index.isValid() && grid.visualRect(index).intersects(grid.viewport()->rect())
                    && !ids.contains(model.project(index.row()).id))
                    ids.append(model.project(index.row()).id);
            }
        }
        return ids;
    }

    // Paints until every card on screen has its picture.
    void fillScreen()
    {
        const QList<QUuid> wanted = onScreen();
        auto done = [&] { return std::all_of(wanted.begin(), wanted.end(), [&](const QUuid& id) { return loaded.contains(id); }); };
        grid().viewport()->repaint();
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        grid().viewport()->repaint();
    }

    QListView& grid() const { return view.grid(); }
};

void BM_SearchKeystroke3400(benchmark::State& state)
{
    Fixture& f = fixture();
    Page page(f);
    const QString typed[] = {QStringLiteral("invoic"), QStringLiteral("invoice")};
    page.model.setSearch(typed[1]);
    int next = 0;
    QElapsedTimer clock;
    qint64 filtering = 0;
    for (auto _ : state) {
        clock.start();
        page.model.setSearch(typed[next++ % 2]);
        filtering += clock.nsecsElapsed();
        page.grid().doItemsLayout();
        page.grid().viewport()->repaint();
    }
    state.counters["filter_ms"] = filtering / 1e6 / double(state.iterations());
    state.counters["shown"] = page.model.rowCount();
    state.counters["captures"] = f.library->projects().size();
}
BENCHMARK(BM_SearchKeystroke3400)->Unit(benchmark::kMillisecond)->Iterations(40);

// Stamps every paint of a widget.
class PaintClock : public QObject {
public:
    explicit PaintClock(QWidget* widget) { widget->installEventFilter(this); }
    QElapsedTimer clock;
    qint64 lastPaint = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            lastPaint = clock.nsecsElapsed();
        return false;
    }
};

void BM_SearchKeyPressToLastRepaint3400(benchmark::State& state)
{
    Fixture& f = fixture();
    Page page(f);
    // As the program binds the page: the field's edits set the grid's search.
    QObject::connect(&page.view, &LibraryPageView::searchEdited, &page.model, &CaptureGridModel::setSearch);
    auto* field = page.view.findChild<QLineEdit*>(QStringLiteral("search"));
    if (!field) {
        state.SkipWithError("the page has no search field");
        return;
    }
    field->setText(QStringLiteral("invoic"));
    page.model.setSearch(field->text());
    page.fillScreen();
    PaintClock paints(page.grid().viewport());
    auto press = [&](int key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field, &down);
        QCoreApplication::sendEvent(field, &up);
    };
    int next = 0;
    for (auto _ : state) {
        paints.lastPaint = -1;
        paints.clock.start();
        if (next++ % 2 == 0)
            press(Qt::Key_E, QStringLiteral("e"));
        else
            press(Qt::Key_Backspace, QString());
        // Settled once nothing has been painted for a while after the first paint.
        QElapsedTimer idle;
        idle.start();
        qint64 seen = -1;
        while (paints.lastPaint < 0 || idle.elapsed() < 150) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (paints.lastPaint != seen) {
                seen = paints.lastPaint;
                idle.start();
            }
            if (paints.clock.elapsed() > 5000)
                break;
        }
        state.SetIterationTime(paints.lastPaint / 1e9);
    }
    state.counters["shown"] = page.model.rowCount();
    state.counters["captures"] = f.library->projects().size();
}
BENCHMARK(BM_SearchKeyPressToLastRepaint3400)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void BM_LastScreenAfterFastScroll(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        Page page(f);
        page.fillScreen();
        QScrollBar* bar = page.grid().verticalScrollBar();
        // A fling: a paint every 25 screens or so, never waiting for pictures.
        const int steps = 40;
        for (int step = 1; step < steps; ++step) {
            bar->setValue(bar->maximum() / steps * step);
            page.grid().viewport()->repaint();
        }
        state.ResumeTiming();
        bar->setValue(bar->maximum());
        page.fillScreen();
        state.PauseTiming();
        state.counters["cards"] = page.onScreen().size();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LastScreenAfterFastScroll)->Unit(benchmark::kMillisecond)->Iterations(7);

// One card's picture read from a full-screen PNG, as the cache does.
void BM_OneCardPicture(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString file = *f.library->thumbnailFile(f.library->projects().front());
    for (auto _ : state) {
        ThumbnailCache cache;
        QImage image;
        cache.picture(QUuid::createUuid(), file, QSize(428, 268), &image);
        while (cache.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_OneCardPicture)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
