#include <QCoreApplication>
// Opening the video editor on a long, busy recording (10,000 recorded clicks, 500 deleted
#include <QCoreApplication>
// sections): building the page and its first paint must stay under 100 ms. One commit's work
#include <QCoreApplication>
// on the main thread, with the disk write left out, must fit in a frame at 60 Hz (16 ms).
#include <QCoreApplication>
#include "video-editor/held_preview_player.h"
#include <QCoreApplication>
#include "video-editor/video_editor_host.h"
#include <QCoreApplication>
#include "video-editor/video_editor_state.h"
#include <QCoreApplication>
#include "video-editor/video_editor_view.h"
#include <QCoreApplication>

#include <QCoreApplication>

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <QCoreApplication>

#include <QCoreApplication>
#include <random>
#include <QCoreApplication>

#include <QCoreApplication>
namespace {
#include <QCoreApplication>

#include <QCoreApplication>
CaptureProject busyRecording()
#include <QCoreApplication>
{
#include <QCoreApplication>
    CaptureProject project(QStringLiteral("Workshop"), QStringLiteral("video"), 1920, 1080);
#include <QCoreApplication>
    project.duration = 2 * 60 * 60;
#include <QCoreApplication>
    project.screen = MediaFile{QStringLiteral("screen.mov"), 0};
#include <QCoreApplication>
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
#include <QCoreApplication>
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
#include <QCoreApplication>
    project.edits.end = project.duration;
#include <QCoreApplication>
    std::mt19937 rng(11);
#include <QCoreApplication>
    std::uniform_real_distribution<double> at(0, project.duration - 10);
#include <QCoreApplication>
    std::uniform_real_distribution<double> unit(0, 1);
#include <QCoreApplication>
    QList<RecordedClick> clicks;
#include <QCoreApplication>
    for (int i = 0; i < 10000; ++i)
#include <QCoreApplication>
        clicks.append(RecordedClick{at(rng), unit(rng), unit(rng), 0});
#include <QCoreApplication>
    std::sort(clicks.begin(), clicks.end(), [](const RecordedClick& a, const RecordedClick& b) { return a.time < b.time; });
#include <QCoreApplication>
    project.clicks = clicks;
#include <QCoreApplication>
    QList<RemovedRange> removed;
#include <QCoreApplication>
    for (int i = 0; i < 500; ++i) {
#include <QCoreApplication>
        const double s = at(rng);
#include <QCoreApplication>
        removed.append(RemovedRange(s, s + 3));
#include <QCoreApplication>
    }
#include <QCoreApplication>
    project.edits.removedRanges = removed;
#include <QCoreApplication>
    return project;
#include <QCoreApplication>
}
#include <QCoreApplication>

#include <QCoreApplication>
// The application's side with the disk write left out.
#include <QCoreApplication>
class QuietHost final : public VideoEditorHost {
#include <QCoreApplication>
public:
#include <QCoreApplication>
    void showError(const QString&) override {}
#include <QCoreApplication>
    void showNotice(const QString&) override {}
#include <QCoreApplication>
    void saveProject(const CaptureProject& project) override { benchmark::DoNotOptimize(project.id); }
#include <QCoreApplication>
    QString projectFolder(const CaptureProject&) const override { return QStringLiteral("/nonexistent"); }
#include <QCoreApplication>
    void leaveEditor() override {}
#include <QCoreApplication>
    void setExporting(bool) override {}
#include <QCoreApplication>
    void showInFileManager(const QString&) override {}
#include <QCoreApplication>
    std::optional<TextToolServices> textTools() override { return std::nullopt; }
#include <QCoreApplication>
    VideoFrames* videoFrames() override { return nullptr; }
#include <QCoreApplication>
    MediaReaders* mediaReaders() override { return nullptr; }
#include <QCoreApplication>
    std::optional<QString> openLinkedGuide(const QByteArray&) override { return std::nullopt; }
#include <QCoreApplication>
    void showStepGuide() override {}
#include <QCoreApplication>
    double previewFraction() const override { return 0.6; }
#include <QCoreApplication>
    void setPreviewFraction(double) override {}
#include <QCoreApplication>
};
#include <QCoreApplication>

#include <QCoreApplication>
std::unique_ptr<VideoEditorView> openEditor(const CaptureProject& project)
#include <QCoreApplication>
{
#include <QCoreApplication>
    auto view = std::make_unique<VideoEditorView>(std::make_unique<QuietHost>(), std::make_unique<HeldPreviewPlayer>(),
#include <QCoreApplication>
                                                  project);
#include <QCoreApplication>
    view->resize(1190, 780);
#include <QCoreApplication>
    view->show();
#include <QCoreApplication>
    view->repaint();
#include <QCoreApplication>
    return view;
#include <QCoreApplication>
}
#include <QCoreApplication>

#include <QCoreApplication>
void BM_OpenEditorFirstPaint(benchmark::State& state)
#include <QCoreApplication>
{
#include <QCoreApplication>
    const CaptureProject project = busyRecording();
#include <QCoreApplication>
    for (auto _ : state) {
#include <QCoreApplication>
        std::unique_ptr<VideoEditorView> view = openEditor(project);
#include <QCoreApplication>
        state.PauseTiming();
#include <QCoreApplication>
        view.reset();
#include <QCoreApplication>
        QCoreApplication::processEvents();
#include <QCoreApplication>
        state.ResumeTiming();
#include <QCoreApplication>
    }
#include <QCoreApplication>
}
#include <QCoreApplication>
BENCHMARK(BM_OpenEditorFirstPaint)->Unit(benchmark::kMillisecond);
#include <QCoreApplication>

#include <QCoreApplication>
// A finished edit: the working copy written, committed (one undo step, the stacks at their
#include <QCoreApplication>
// limit), the page brought up to date.
#include <QCoreApplication>
void BM_CommitWork(benchmark::State& state)
#include <QCoreApplication>
{
#include <QCoreApplication>
    std::unique_ptr<VideoEditorView> view = openEditor(busyRecording());
#include <QCoreApplication>
    VideoEditorState& editor = view->editor();
#include <QCoreApplication>
    int step = 0;
#include <QCoreApplication>
    for (auto _ : state) {
#include <QCoreApplication>
        CaptureProject changed = editor.project();
#include <QCoreApplication>
        changed.edits.start = (++step % 50) * 0.1;
#include <QCoreApplication>
        editor.setProject(changed);
#include <QCoreApplication>
        editor.commitAndRebuild();
#include <QCoreApplication>
    }
#include <QCoreApplication>
    state.counters["undo_entries"] = double(editor.undoEdits().size());
#include <QCoreApplication>
}
#include <QCoreApplication>
BENCHMARK(BM_CommitWork)->Unit(benchmark::kMillisecond);
#include <QCoreApplication>

#include <QCoreApplication>
} // namespace
