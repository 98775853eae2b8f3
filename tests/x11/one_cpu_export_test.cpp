// An export of the video editor with the program on one CPU, as `taskset -c` makes it: Qt's
// global pool then has a single thread, and the window's painting hands pieces of itself to
// that pool. The window must go on repainting and its bar moving while the export runs, and
// Cancel must end it with no success notice left from an earlier export.
#include "export_road_support.h"
#include "model/capture_project.h"
#include "support/child_display.h"
#include "support/event_wait.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"
#include "video-editor/video_exports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sched.h>

namespace {

constexpr char childVariable[] = "KELVORAN_ONE_CPU_EXPORT_CHILD";

// The first CPU this process may run on.
QString oneCpu()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                return QString::number(cpu);
    return QStringLiteral("0");
}

// Counts the paints of one widget while `counting` holds, and the bar values painted.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget& window, QProgressBar& bar, std::function<bool()> counting)
        : window_(window), bar_(bar), counting_(std::move(counting))
    {
        window.installEventFilter(this);
        bar.installEventFilter(this);
    }
    int windowPaints = 0;
    QList<int> barValues; // distinct, in the order painted

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !counting_())
            return false;
        if (watched == &window_)
            ++windowPaints;
        if (watched == &bar_ && bar_.value() > 0 && (barValues.isEmpty() || barValues.last() != bar_.value()))
            barValues.append(bar_.value());
        return false;
    }

private:
    QWidget& window_;
    QProgressBar& bar_;
    std::function<bool()> counting_;
};

TEST(OneCpuExport, TheWindowRepaintsAndCancelEndsTheExportWithoutAnOldNotice)
{
    if (!inChildProcess(childVariable)) {
        // taskset takes no "--" before the command: env, which does, starts it.
        runInChildDisplay(childVariable, {.screen = "1920x1080x24", .launcher = {"taskset", "-c", oneCpu(), "env"},
                                          .timeoutMs = 240000});
        return;
    }
    ASSERT_EQ(QThread::idealThreadCount(), 1) << "the child runs on one CPU";

    // 30 s of a busy 1280 × 720 picture: far longer to export on one CPU than the test needs.
    QTemporaryDir package;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-t", "30",
                            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                            package.filePath("screen.mov")});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0) << "ffmpeg could not make the track";
    CaptureProject project("Talk", "video", 1280, 720);
    project.duration = 30;
    project.edits.end = 30;
    project.screen = MediaFile{"screen.mov", 0};

    EditorOnScreen editor(project, package.path());
    editor.window().show();
    VideoEditorState& state = editor.state();
    ASSERT_TRUE(waitUntil([&] { return state.appeared(); }, 20000));
    state.setLoading(false);
    auto* bar = editor.view().findChild<QProgressBar*>("exportProgress");
    auto* cancel = editor.view().findChild<QAbstractButton*>("cancelExport");
    ASSERT_TRUE(bar && cancel);

    // An earlier export of one second, whose notice is still up.
    QTemporaryDir out;
    CaptureProject shortCut = state.project();
    shortCut.edits.end = 1;
    state.setProject(shortCut);
    state.commitAndRebuild();
    editor.exports().start(state, true, out.filePath("Short.gif"));
    ASSERT_TRUE(waitUntil([&] { return !state.exporting() && editor.exports().running() == 0; }, 120000));
    ASSERT_EQ(editor.notice(), "GIF exported. Use Show in File Manager to find it.");

    CaptureProject whole = state.project();
    whole.edits.end = 30;
    state.setProject(whole);
    state.commitAndRebuild();

    // The window is asked to repaint as an animation or the desktop would ask it.
    QTimer repaint;
    repaint.callOnTimeout([&] { editor.window().update(); });
    repaint.start(20);
    PaintCounter paints(editor.window(), *bar, [&] { return state.exporting(); });
    const QString movie = out.filePath("Whole.mp4");
    editor.exports().start(state, false, movie);
    EXPECT_TRUE(editor.notice().isEmpty()) << "the earlier export's notice is not news of this one";

    ASSERT_TRUE(waitUntil([&] { return paints.windowPaints >= 20 && paints.barValues.size() >= 3; }, 120000))
        << paints.windowPaints << " paints of the window and " << paints.barValues.size()
        << " bar values while the export ran";
    ASSERT_TRUE(state.exporting()) << "the export ended before the window was seen painting";
    EXPECT_TRUE(std::is_sorted(paints.barValues.begin(), paints.barValues.end()));

    cancel->click();
    ASSERT_TRUE(waitUntil([&] { return !state.exporting() && editor.exports().running() == 0; }, 60000));
    EXPECT_TRUE(editor.errors().isEmpty()) << editor.errors().join(" | ").toStdString();
    EXPECT_TRUE(editor.notice().isEmpty());
    EXPECT_EQ(editor.notices().size(), 1) << "only the earlier export was announced";
    EXPECT_FALSE(QFileInfo::exists(movie)) << "a cancelled export writes nothing";
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
