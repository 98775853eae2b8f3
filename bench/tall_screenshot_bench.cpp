// A scrolling screenshot 1920 x 40000 pixels (a long page of text) through Kelvoran's own
// roads, beside ImageMagick's convert doing the same PNG work on the same file in the same run:
//   - DecodeEncode: the file read as the library reads it, then encoded and checked as the
//     library stores it; convert reading and writing it at the library's zlib level with
//     adaptive filters (-quality 35), and at convert's default (-quality 75)
//   - Decode: the file read as the library and the editor read it; convert reading it into
//     nothing (-quality 35 to null:)
//   - LibrarySave: a screenshot kept by the library from its pixels: encode, check, write,
//     record
//   - EditorSave: the editor's Save of the page after a redaction, into the library as the
//     application's host stores it
//   - EditorOpen: the editor page opening the file, to its first paint with the picture
//   - IndexReading: the picture the text index hands to its reader (read and flattened)
// convert gets a policy of its own that lets it take a picture this tall; the system's stops
// at 16,000 rows.
#include "editor_first_paint.h"
#include "editor/fake_editor_host.h"

#include "editor/editor_host.h"
#include "editor/markup_canvas.h"
#include "editor/screenshot_editor.h"
#include "editor/screenshot_editor_view.h"
#include "library/library.h"
#include "library/screenshot_png.h"
#include "model/kelv_error.h"
#include "platform/memory_defaults.h"
#include "rendering/markup_renderer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QSize tall(1920, 40000);

// A long document as a scrolling screenshot shows it: lines of text, a heading band now and
// then, a picture or two.
QImage page()
{
    QImage image(tall, QImage::Format_RGB32);
    image.fill(QColor(0xFB, 0xFB, 0xFC));
    QPainter p(&image);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    p.setPen(QColor(0x20, 0x22, 0x26));
    for (int y = 40; y < tall.height(); y += 24) {
        if (y % 2400 < 24) {
            p.fillRect(QRect(0, y - 18, tall.width(), 60), QColor(0x2B, 0x4C, 0x7E));
            y += 60;
            continue;
        }
        p.drawText(120, y,
                   QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog, and the page goes on "
                                  "scrolling for a long while yet.")
                       .arg(y / 24));
    }
    for (int y = 5000; y < tall.height(); y += 12000) {
        QLinearGradient sky(0, y, 0, y + 600);
        sky.setColorAt(0, QColor(40, 70, 120));
        sky.setColorAt(1, QColor(180, 120, 90));
        p.fillRect(QRect(1200, y, 600, 600), sky);
    }
    return image;
}

// Reads the picture as the application's host does, and stores into a real library.
class LibraryHost : public FakeEditorHost {
public:
    explicit LibraryHost(Library& library) : library_(library) {}
    std::optional<QImage> libraryImage(const CaptureProject& project) const override
    {
        return library_.picture(project);
    }
    std::function<std::optional<QImage>()> libraryImageReader(const CaptureProject& project) const override
    {
        return [file = library_.thumbnailFile(project)] { return Library::openPicture(file); };
    }
    CaptureProject addScreenshot(const QByteArray& bytes, const QString& file, const CaptureProject& project) override
    {
        return library_.addScreenshot(bytes, file, project);
    }

private:
    Library& library_;
};

struct Fixture {
    QTemporaryDir tmp;
    MemoryDefaults defaults;
    std::unique_ptr<Library> library;
    QImage pixels = page();
    QString file;
    CaptureProject stored;
    QString policy = tmp.filePath(QStringLiteral("policy"));

    Fixture()
    {
        library = std::make_unique<Library>(tmp.filePath(QStringLiteral("Captures")), defaults,
                                            tmp.filePath(QStringLiteral("fallback")));
        stored = library->addScreenshot(ScreenshotPng::encode(pixels), library->newScreenshotURL(QStringLiteral("Tall")),
                                        CaptureProject(QStringLiteral("Tall"), QStringLiteral("image"), tall.width(),
                                                       tall.height()));
        file = *stored.savedImagePath;
        QDir().mkpath(policy);
        QFile xml(QDir(policy).filePath(QStringLiteral("policy.xml")));
        if (xml.open(QIODevice::WriteOnly))
            xml.write("<policymap>\n"
                      "  <policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
                      "  <policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
                      "  <policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
                      "  <policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
                      "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                      "</policymap>\n");
    }
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

QImage opened(const QString& file)
{
    PictureFile::Read read = Library::readPicture(file);
    if (!read.problem.isEmpty() || read.image.size() != tall)
        throw KelvError(QStringLiteral("the page did not open"));
    return std::move(read.image);
}

void KelvoranDecodeEncode(benchmark::State& state)
{
    Fixture& f = fixture();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const ScreenshotPng png = ScreenshotPng::encode(opened(f.file));
        bytes = png.bytes.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(KelvoranDecodeEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void KelvoranDecode(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(opened(f.file).constBits());
}
BENCHMARK(KelvoranDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void convert(benchmark::State& state, const QStringList& arguments)
{
    Fixture& f = fixture();
    const QString out = f.tmp.filePath(QStringLiteral("convert.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), f.policy);
    for (auto _ : state) {
        QProcess peer;
        peer.setProcessEnvironment(environment);
        peer.start(QStringLiteral("convert"), QStringList{f.file} + arguments);
        if (!peer.waitForFinished(-1) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
            state.SkipWithError(("convert failed (is ImageMagick installed?) " + peer.readAllStandardError()).constData());
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(out).size());
    QFile::remove(out);
}

void ConvertDecodeEncodeLevel3(benchmark::State& state)
{
    convert(state, {QStringLiteral("-quality"), QStringLiteral("35"), fixture().tmp.filePath(QStringLiteral("convert.png"))});
}
BENCHMARK(ConvertDecodeEncodeLevel3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ConvertDecodeEncodeDefault(benchmark::State& state)
{
    convert(state, {fixture().tmp.filePath(QStringLiteral("convert.png"))});
}
BENCHMARK(ConvertDecodeEncodeDefault)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ConvertDecode(benchmark::State& state)
{
    convert(state, {QStringLiteral("null:")});
}
BENCHMARK(ConvertDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void LibrarySave(benchmark::State& state)
{
    Fixture& f = fixture();
    int n = 0;
    for (auto _ : state) {
        const CaptureProject kept = f.library->addScreenshot(
            ScreenshotPng::encode(f.pixels), f.library->newScreenshotURL(QStringLiteral("Saved %1").arg(++n)),
            CaptureProject(QStringLiteral("Saved"), QStringLiteral("image"), tall.width(), tall.height()));
        state.PauseTiming();
        QFile::remove(*kept.savedImagePath);
        state.ResumeTiming();
    }
}
BENCHMARK(LibrarySave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void EditorOpen(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        auto view = std::make_unique<ScreenshotEditorView>(std::make_unique<LibraryHost>(*f.library), f.stored);
        view->resize(1600, 1000);
        EditorFirstPaint::showUntilPainted(*view);
        state.PauseTiming();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(EditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// From Save pressed to the file kept; the page opened and edited beforehand.
void EditorSave(benchmark::State& state)
{
    Fixture& f = fixture();
    ScreenshotEditorView view(std::make_unique<LibraryHost>(*f.library), f.stored);
    view.resize(1600, 1000);
    view.show();
    ScreenshotEditor& editor = view.editor();
    if (!editor.baseImage()) {
        state.SkipWithError("the page did not open");
        return;
    }
    auto* save = view.findChild<QAbstractButton*>(QStringLiteral("save"));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++n;
        editor.addMarkup(Markup(MarkupTool::redact, {QPointF(0, 0.001 * n), QPointF(0.25, 0.01)},
                                QStringLiteral("000000")));
        state.ResumeTiming();
        save->click();
        if (editor.dirty()) {
            state.SkipWithError("the page was not saved");
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(f.file).size());
}
BENCHMARK(EditorSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void IndexReading(benchmark::State& state)
{
    Fixture& f = fixture();
    CaptureProject project = f.stored;
    project.annotations = {Markup(MarkupTool::redact, {QPointF(0, 0), QPointF(0.25, 0.01)}, QStringLiteral("000000"))};
    for (auto _ : state) {
        const std::optional<QImage> image = Library::readThumbnail(f.file);
        benchmark::DoNotOptimize(MarkupRenderer::render(*image, project.annotations, project.crop).constBits());
    }
}
BENCHMARK(IndexReading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
