// A recording edited as a user edits it, with the real pointer and keys: its card opens the
// editor, the ruler moves the playhead, Ctrl+B splits there, Undo and Redo take the split
// away and back, Back leaves; the package's project.json holds the split, and the editor
// opened again starts with no history.
#include "display_pointer.h"
#include "library_grid_road.h"
#include "app/app_model_fixture.h"
#include "app/content_state.h"
#include "app/library_page_binding.h"
#include "app/main_window_binding.h"
#include "support/child_display.h"
#include "support/fake_file_manager.h"
#include "timeline/timeline_content_view.h"
#include "timeline/video_timeline_view.h"
#include "ui/main_window.h"
#include "ui/sidebar_view.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QWindow>

namespace {

constexpr char childVariable[] = "KELVORAN_VIDEO_EDITOR_ROAD_CHILD";

using namespace DisplayPointer;
using DisplayPointer::xdotool; // not the one of the child display's helpers

class VideoEditorRoad : public AppModelFixture {};

VideoEditorView* editorOf(const MainWindow& window)
{
    return qobject_cast<VideoEditorView*>(window.editorPage());
}

QList<double> storedSplits(const QString& package)
{
    QFile file(package + "/project.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<double> splits;
    const QJsonObject edits = QJsonDocument::fromJson(file.readAll()).object().value("edits").toObject();
    for (const QJsonValue& v : edits.value("splitPoints").toArray())
        splits.append(v.toDouble());
    return splits;
}

TEST_F(VideoEditorRoad, CardSplitUndoRedoBackAndReopen)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "X11 tests need the display scripts/test starts";
    // A display of its own: the pointer it moves and the windows it raises are nobody else's.
    if (!inChildProcess(childVariable)) {
        runInChildDisplay(childVariable, {.screen = "1920x1080x24"});
        return;
    }
    CaptureProject recording("Talk", "video", 320, 240);
    recording.duration = 10;
    recording.edits.end = 10;
    recording.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    library->prepareFolder(recording);
    const QString package = library->folder(recording);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=30", "-t", "10", "-c:v",
                            "libx264", "-pix_fmt", "yuv420p", package + "/screen.mov"});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
    library->update(recording);
    ASSERT_EQ(library->projects().size(), 1);

    FakeFileManager files;
    MainWindow window;
    ContentState& state = bindMainWindow(*model, window);
    bindLibraryPage(*model, window, state, nullptr, files);
    window.sidebar().pageButton("library")->click();
    ASSERT_TRUE(LibraryGridRoad::showFocused(window));
    VideoEditorView* page = LibraryGridRoad::openFirstRecording(window);
    ASSERT_NE(page, nullptr) << "the card did not open the editor";
    VideoEditorState& editor = page->editor();
    EXPECT_EQ(editor.project().id, recording.id);
    ASSERT_TRUE(waitUntil([&] { return page->timeline().isVisible() && page->timeline().contentWidth() > 0; }, 10000));

    // The ruler at 4 s moves the playhead there.
    auto* content = page->timeline().findChild<TimelineContentView*>();
    ASSERT_NE(content, nullptr);
    const double x = 4.0 / page->timeline().duration() * page->timeline().contentWidth() + 20;
    ASSERT_TRUE(clickAt(content->mapToGlobal(QPoint(qRound(x), 15))));
    ASSERT_TRUE(waitUntil([&] { return std::abs(editor.time() - 4) < 0.2; }, 10000)) << editor.time();
    const double at = editor.time();

    ASSERT_TRUE(xdotool({"windowfocus", "--sync", QString::number(window.winId())}));
    ASSERT_TRUE(xdotool({"key", "ctrl+b"}));
    ASSERT_TRUE(waitUntil([&] { return editor.project().edits.splitPoints.value_or(QList<double>{}) == QList<double>{at}; },
                          10000))
        << "Ctrl+B did not split";
    EXPECT_EQ(storedSplits(package), QList<double>{at}) << "saved at once";

    ASSERT_TRUE(click(page->button("undo")));
    ASSERT_TRUE(waitUntil([&] { return editor.canRedo(); }, 10000)) << "Undo did nothing";
    EXPECT_TRUE(storedSplits(package).isEmpty());
    ASSERT_TRUE(click(page->button("redo")));
    ASSERT_TRUE(waitUntil([&] { return editor.canUndo() && !editor.canRedo(); }, 10000)) << "Redo did nothing";

    ASSERT_TRUE(click(page->button("back")));
    ASSERT_TRUE(waitUntil([&] { return editorOf(window) == nullptr; }, 10000)) << "Back did not leave";
    EXPECT_EQ(storedSplits(package), QList<double>{at}) << "project.json holds the split";

    ASSERT_NE(LibraryGridRoad::openFirstRecording(window), nullptr) << "the card did not open the editor again";
    EXPECT_FALSE(editorOf(window)->editor().canUndo());
    EXPECT_FALSE(editorOf(window)->editor().canRedo());
    EXPECT_EQ(editorOf(window)->editor().project().edits.splitPoints, QList<double>{at});
}

} // namespace
