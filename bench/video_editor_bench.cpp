// Opening the video editor on a long, busy recording (10,000 recorded clicks, 500 deleted
// sections): building the page and its first paint must stay under 100 ms. One commit's work
// on the main thread, with the disk write left out, must fit in a frame at 60 Hz (16 ms).
#include "video-editor/held_preview_player.h"
#include "video-editor/video_editor_host.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

CaptureProject busyRecording()
{
    CaptureProject project(QStringLiteral("Workshop"), QStringLiteral("video"), 1920, 1080);
    project.duration = 2 * 60 * 60;
    project.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    project.edits.end = project.duration;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(0, project.duration - 10);
    std::uniform_real_distribution<double> unit(0, 1);
    QList<RecordedClick> clicks;
    for (int i = 0; i < 10000; ++i)
        clicks.append(RecordedClick{at(rng), unit(rng), unit(rng), 0});
    std::sort(clicks.begin(), clicks.end(), [](const RecordedClick& a, const RecordedClick& b) { return a.time < b.time; });
    project.clicks = clicks;
    QList<RemovedRange> removed;
    for (int i = 0; i < 500; ++i) {
        const double s = at(rng);
        removed.append(RemovedRange(s, s + 3));
    }
    project.edits.removedRanges = removed;
    return project;
}

// The application's side with the disk write left out.
class QuietHost final : public VideoEditorHost {
public:
    void showError(const QString&) override {}
    void showNotice(const QString&) override {}
    void saveProject(const CaptureProject& project) override { benchmark::DoNotOptimize(project.id); }
    QString projectFolder(const CaptureProject&) const override { return QStringLiteral("/nonexistent"); }
    void leaveEditor() override {}
    void setExporting(bool) override {}
    void showInFileManager(const QString&) override {}
    std::optional<TextToolServices> textTools() override { return std::nullopt; }
    VideoFrames* videoFrames() override { return nullptr; }
    MediaReaders* mediaReaders() override { return nullptr; }
    std::optional<QString> openLinkedGuide(const QByteArray&) override { return std::nullopt; }
    void showStepGuide() override {}
    double previewFraction() const override { return 0.6; }
    void setPreviewFraction(double) override {}
};

std::unique_ptr<VideoEditorView> openEditor(const CaptureProject& project)
{
    auto view = std::make_unique<VideoEditorView>(std::make_unique<QuietHost>(), std::make_unique<HeldPreviewPlayer>(),
                                                  project);
    view->resize(1190, 780);
    view->show();
    view->repaint();
    return view;
}

void BM_OpenEditorFirstPaint(benchmark::State& state)
{
    const CaptureProject project = busyRecording();
    for (auto _ : state) {
        std::unique_ptr<VideoEditorView> view = openEditor(project);
        state.PauseTiming();
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEditorFirstPaint)->Unit(benchmark::kMillisecond);

// A finished edit: the working copy written, committed (one undo step, the stacks at their
// limit), the page brought up to date.
void BM_CommitWork(benchmark::State& state)
{
    std::unique_ptr<VideoEditorView> view = openEditor(busyRecording());
    VideoEditorState& editor = view->editor();
    int step = 0;
    for (auto _ : state) {
        CaptureProject changed = editor.project();
        changed.edits.start = (++step % 50) * 0.1;
        editor.setProject(changed);
        editor.commitAndRebuild();
    }
    state.counters["undo_entries"] = double(editor.undoEdits().size());
}
BENCHMARK(BM_CommitWork)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
