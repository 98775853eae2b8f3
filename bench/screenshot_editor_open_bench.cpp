// The editor page opening a busy 4K screenshot (a PNG as the library writes it) with 100
// annotations, in a 1600 x 1000 window:
//   - from building the page to the first paint that shows the picture
//   - moving an annotation: each drag step with the repaint it causes (p90 and worst), and
//     the release that hands the move to the editor and refreshes the page
#include "busy_screenshot.h"
#include "editor_first_paint.h"
#include "editor/fake_editor_host.h"
#include "editor/editor_host.h"
#include "editor/markup_canvas.h"
#include "editor/screenshot_editor.h"
#include "editor/screenshot_editor_view.h"
#include "library/library.h"
#include "library/screenshot_png.h"
#include "model/kelv_error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Reads the picture as the application's host does: the file found on the main thread, the
// decoding wherever the editor runs it.
class FileHost : public FakeEditorHost {
public:
    explicit FileHost(QString file) : file_(std::move(file)) {}
    std::optional<QImage> libraryImage(const CaptureProject&) const override { return read(file_); }
    std::function<std::optional<QImage>()> libraryImageReader(const CaptureProject&) const override
    {
        return [file = file_] { return read(file); };
    }

    static std::optional<QImage> read(const QString& file)
    {
        PictureFile::Read picture = Library::readPicture(file);
        if (!picture.problem.isEmpty())
            throw KelvError(picture.problem);
        if (picture.image.isNull())
            return std::nullopt;
        return std::move(picture.image);
    }

private:
    QString file_;
};

struct Fixture {
    QTemporaryDir tmp;
    QString file = tmp.filePath(QStringLiteral("Busy.png"));
    CaptureProject project{QStringLiteral("Busy"), QStringLiteral("image"), 3840, 2160};

    Fixture()
    {
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(ScreenshotPng::encode(BusyScreenshot::picture().convertToFormat(QImage::Format_RGB32)).bytes);
        project.savedImagePath = file;
        project.annotations = BusyScreenshot::hundredOfEveryKind();
    }
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

struct OpenPage {
    std::unique_ptr<ScreenshotEditorView> view;
    MarkupCanvas* canvas = nullptr;

    explicit OpenPage(const Fixture& f)
    {
        view = std::make_unique<ScreenshotEditorView>(std::make_unique<FileHost>(f.file), f.project);
        view->resize(1600, 1000);
        canvas = view->findChild<MarkupCanvas*>();
        EditorFirstPaint::showUntilPainted(*view);
    }
};

void BM_OpenToFirstPaint(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        OpenPage page(f);
        state.PauseTiming();
        page.view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(7);

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(share * values.size()))];
}

void BM_MoveAnAnnotation(benchmark::State& state)
{
    const Fixture& f = fixture();
    OpenPage page(f);
    ScreenshotEditor& editor = page.view->editor();
    editor.enterSelectMode();
    // The first annotation found under the middle of its own bounds, grabbed there and
    // dragged around in small steps.
    QPointF grab;
    for (const Markup& markup : f.project.annotations) {
        const QRectF bounds = QRectF(markup.points.front(), markup.points.back()).normalized();
        const QPointF middle = page.canvas->viewRect(bounds).center();
        if (page.canvas->markupUnder(middle)) {
            grab = middle;
            break;
        }
    }
    if (grab.isNull())
        state.SkipWithError("no annotation could be grabbed");
    std::vector<double> steps, releases;
    QElapsedTimer timer;
    for (auto _ : state) {
        QPointF at = grab;
        page.canvas->press(at);
        for (int i = 0; i < 20; ++i) {
            at += QPointF(i < 10 ? 3 : -3, 2);
            timer.start();
            page.canvas->drag(at);
            page.canvas->repaint();
            steps.push_back(timer.nsecsElapsed() / 1e6);
        }
        timer.start();
        page.canvas->release(at);
        page.view->repaint();
        releases.push_back(timer.nsecsElapsed() / 1e6);
        // Back where it was, outside the timing.
        state.PauseTiming();
        editor.undo();
        editor.enterSelectMode();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["step_p50_ms"] = percentile(steps, 0.5);
    state.counters["step_p90_ms"] = percentile(steps, 0.9);
    state.counters["step_worst_ms"] = percentile(steps, 1.0);
    state.counters["release_p90_ms"] = percentile(releases, 0.9);
    state.counters["release_worst_ms"] = percentile(releases, 1.0);
}
BENCHMARK(BM_MoveAnAnnotation)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
