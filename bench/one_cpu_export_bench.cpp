// The video editor's window during an export with the program on one CPU (run it under
// `taskset -c N`, see bench/one_cpu_export.sh): a 30 s 1280 x 720 recording exported to MP4
// and to GIF while the window is asked to repaint 60 times a second, as an animation or the
// desktop would. For each kind it prints how often the window painted during the export,
// its longest gap between paints, how many progress values the bar painted, how long Cancel
// took to end the export (click to the bar gone), and whether an earlier export's success
// notice was still up afterwards. The targets: at least 10 paints a second, Cancel within
// 200 ms, no notice left.
//   bench_one_cpu_export_bench [SECONDS_BEFORE_CANCEL]
#include "x11/export_road_support.h"
#include "support/event_wait.h"
#include "talk_recording.h"

#include "model/capture_project.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"
#include "video-editor/video_exports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Times of the window's paints and the values the bar painted, while `counting` holds.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget& window, QProgressBar& bar) : window_(window), bar_(bar)
    {
        window.installEventFilter(this);
        bar.installEventFilter(this);
        clock.start();
    }
    bool counting = false;
    QList<qint64> paints; // ms
    QList<int> values;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && counting) {
            if (watched == &window_)
                paints.append(clock.elapsed());
            if (watched == &bar_ && (values.isEmpty() || values.last() != bar_.value()))
                values.append(bar_.value());
        }
        return false;
    }

private:
    QWidget& window_;
    QProgressBar& bar_;
};

void measure(EditorOnScreen& editor, bool gif, const QString& destination, double secondsBeforeCancel)
{
    VideoEditorState& state = editor.state();
    auto* bar = editor.view().findChild<QProgressBar*>("exportProgress");
    auto* cancel = editor.view().findChild<QAbstractButton*>("cancelExport");
    PaintWatch watch(editor.window(), *bar);
    QTimer repaint;
    repaint.callOnTimeout([&] { editor.window().update(); });
    repaint.start(16);

    watch.counting = true;
    const qint64 started = watch.clock.elapsed();
    editor.exports().start(state, gif, destination);
    waitUntil([&] { return !state.exporting(); }, int(secondsBeforeCancel * 1000));
    const bool stillRunning = state.exporting();
    const qint64 clicked = watch.clock.elapsed();
    cancel->click();
    waitUntil([&] { return !state.exporting() && editor.exports().running() == 0; }, 60000);
    const qint64 ended = watch.clock.elapsed();
    watch.counting = false;
    // Lets the last paints and deliveries through.
    waitUntil([] { return false; }, 200);

    qint64 longest = 0;
    qint64 last = started;
    for (qint64 at : watch.paints) {
        if (at > clicked)
            break;
        longest = std::max(longest, at - last);
        last = at;
    }
    longest = std::max(longest, clicked - last);
    const qsizetype before = std::count_if(watch.paints.begin(), watch.paints.end(), [&](qint64 at) { return at <= clicked; });
    const double seconds = double(clicked - started) / 1000;
    std::printf("%s: %s for %.2f s, %.1f paints/s (longest gap %lld ms), %lld bar values; Cancel took %lld ms; "
                "notice afterwards: \"%s\"; file written: %s\n",
                gif ? "GIF" : "MP4", stillRunning ? "exported" : "FINISHED before the cancel,", seconds,
                double(before) / seconds, static_cast<long long>(longest), static_cast<long long>(watch.values.size()),
                static_cast<long long>(ended - clicked), qPrintable(editor.notice()),
                QFileInfo::exists(destination) ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const double secondsBeforeCancel = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 4.0;
    std::printf("CPUs Qt sees: %d\n", QThread::idealThreadCount());

    QTemporaryDir package;
    const std::optional<CaptureProject> project = talkRecording(package.path());
    if (!project)
        return 1;

    EditorOnScreen editor(*project, package.path());
    editor.window().show();
    VideoEditorState& state = editor.state();
    if (!waitUntil([&] { return state.appeared(); }, 30000)) {
        std::fprintf(stderr, "the editor did not appear\n");
        return 1;
    }
    state.setLoading(false);

    QTemporaryDir out;
    // An earlier export whose notice is still up.
    CaptureProject shortCut = state.project();
    shortCut.edits.end = 1;
    state.setProject(shortCut);
    state.commitAndRebuild();
    editor.exports().start(state, true, out.filePath("Short.gif"));
    waitUntil([&] { return !state.exporting() && editor.exports().running() == 0; }, 120000);
    std::printf("notice before: \"%s\"\n", qPrintable(editor.notice()));

    CaptureProject whole = state.project();
    whole.edits.end = 30;
    state.setProject(whole);
    state.commitAndRebuild();
    measure(editor, false, out.filePath("Whole.mp4"), secondsBeforeCancel);
    measure(editor, true, out.filePath("Whole.gif"), secondsBeforeCancel);
    return 0;
}
