// A recording with a camera edited with the real pointer and keys: a click into the preview
// sets a zoom's focus, a note typed into the click-note sheet lands in the video, and the
// package's project.json holds both. KELVORAN_SNAPSHOTS names a folder for pictures of the
// prompt, the sheet and the canvas tools in a light and a dark palette.
#include "display_pointer.h"
#include "library_grid_road.h"
#include "app/app_model_fixture.h"
#include "app/content_state.h"
#include "app/library_page_binding.h"
#include "app/main_window_binding.h"
#include "support/child_display.h"
#include "support/fake_file_manager.h"
#include "support/golden_image.h"
#include "ui/main_window.h"
#include "ui/sidebar_view.h"
#include "video-editor/canvas_layout_view.h"
#include "video-editor/click_note_sheet.h"
#include "video-editor/preview_placement_overlay.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr char childVariable[] = "KELVORAN_CANVAS_PLACEMENT_ROAD_CHILD";

using namespace DisplayPointer;
using DisplayPointer::xdotool; // not the one of the child display's helpers

class CanvasPlacementRoad : public AppModelFixture {
protected:
    bool lavfi(const QString& source, const QString& file)
    {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", source, "-t", "10", "-c:v", "libx264", "-pix_fmt",
                                "yuv420p", file});
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    }
    // The whole test display, when pictures are asked for.
    void snapshot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("KELVORAN_SNAPSHOTS");
        if (folder.isEmpty())
            return;
        spin(300);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "x11grab", "-i", qEnvironmentVariable("DISPLAY"), "-frames:v",
                                "1", folder + "/" + name + ".png"});
        ffmpeg.waitForFinished(20000);
    }
};

QJsonObject storedEdits(const QString& package)
{
    QFile file(package + "/project.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("edits").toObject();
}

TEST_F(CanvasPlacementRoad, ZoomFocusByClickAndAClickNote)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "X11 tests need the display scripts/test starts";
    // A display of its own: the pointer it moves and the windows it raises are nobody else's.
    if (!inChildProcess(childVariable)) {
        runInChildDisplay(childVariable, {.screen = "1920x1080x24"});
        return;
    }
    CaptureProject recording("Camera talk", "video", 640, 360);
    recording.duration = 10;
    recording.edits.end = 10;
    recording.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    recording.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    recording.clicks = QList<RecordedClick>{RecordedClick{4, 0.3, 0.6, 1}};
    library->prepareFolder(recording);
    const QString package = library->folder(recording);
    ASSERT_TRUE(lavfi("testsrc=size=640x360:rate=30", package + "/screen.mov"));
    ASSERT_TRUE(lavfi("smptebars=size=320x240:rate=30", package + "/camera.mov"));
    library->update(recording);
    ASSERT_EQ(library->projects().size(), 1);

    FakeFileManager files;
    MainWindow window;
    ContentState& content = bindMainWindow(*model, window);
    bindLibraryPage(*model, window, content, nullptr, files);
    window.sidebar().pageButton("library")->click();
    window.resize(1260, 980);
    ASSERT_TRUE(LibraryGridRoad::showFocused(window));
    VideoEditorView* page = LibraryGridRoad::openFirstRecording(window);
    ASSERT_NE(page, nullptr) << "the card did not open the editor";
    VideoEditorState& editor = page->editor();
    // The canvas tools on the inspector's "video" page.
    if (!page->inspectorColumn().findChild<CanvasLayoutView*>()) {
        auto* tools = new CanvasLayoutView(editor);
        tools->setContentsMargins(14, 0, 14, 12);
        page->inspectorColumn().layout()->addWidget(tools);
    }

    // The zoom focus: the prompt appears over the preview and a click in the picture sets it.
    editor.pauseAndSeek(3);
    editor.chooseZoomFocus();
    auto* layer = page->findChild<PreviewPlacementOverlay*>();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return layer->isVisible() && layer->width() > 0; }, 10000));
    snapshot("placement_prompt_light");
    const QRectF picture = layer->videoRect();
    const QPointF target(picture.left() + picture.width() * 0.25, picture.top() + picture.height() * 0.75);
    ASSERT_TRUE(front(&window));
    ASSERT_TRUE(clickAt(layer->mapToGlobal(target.toPoint())));
    ASSERT_TRUE(waitUntil([&] { return editor.project().edits.zoomMarkers.has_value(); }, 10000))
        << "the click placed no zoom";
    const ZoomMarker zoom = editor.project().edits.zoomMarkers->first();
    EXPECT_NEAR(zoom.x, 0.25, 2 / picture.width());
    EXPECT_NEAR(zoom.y, 0.75, 2 / picture.height());
    EXPECT_DOUBLE_EQ(zoom.start, 3);
    EXPECT_DOUBLE_EQ(zoom.end, 6);
    EXPECT_FALSE(layer->isVisible());
    const QJsonArray storedZooms = storedEdits(package).value("zoomMarkers").toArray();
    ASSERT_EQ(storedZooms.size(), 1) << "saved at once";
    EXPECT_DOUBLE_EQ(storedZooms[0].toObject().value("x").toDouble(), zoom.x);
    EXPECT_DOUBLE_EQ(storedZooms[0].toObject().value("y").toDouble(), zoom.y);

    // At the trim end no zoom fits: the click adds nothing and the prompt says why.
    editor.pauseAndSeek(10);
    editor.chooseZoomFocus();
    ASSERT_TRUE(waitUntil([&] { return layer->isVisible(); }, 10000));
    ASSERT_TRUE(front(&window));
    ASSERT_TRUE(clickAt(layer->mapToGlobal(layer->videoRect().center().toPoint())));
    auto* problem = layer->findChild<QLabel*>("placementProblem");
    ASSERT_TRUE(waitUntil([&] { return problem->isVisible(); }, 10000)) << "the refusal is not shown";
    EXPECT_EQ(problem->text(), "Move the playhead before the trim end to place a zoom.");
    EXPECT_EQ(editor.project().edits.zoomMarkers->size(), 1);
    EXPECT_EQ(storedEdits(package).value("zoomMarkers").toArray().size(), 1);
    snapshot("placement_problem_light");
    ASSERT_TRUE(click(layer->findChild<QAbstractButton*>("cancelPlacement")));
    ASSERT_TRUE(waitUntil([&] { return !layer->isVisible(); }, 10000));

    // A note at the recorded click, typed into the sheet and added with its button.
    editor.beginClickNote(editor.project().clicks->first());
    ASSERT_TRUE(waitUntil([&] {
        auto* sheet = page->findChild<ClickNoteSheet*>();
        return sheet && sheet->isVisible() && sheet->findChild<QPlainTextEdit*>()->hasFocus();
    }, 10000)) << "the sheet did not open with its field focused";
    ClickNoteSheet* sheet = page->findChild<ClickNoteSheet*>();
    ASSERT_TRUE(front(sheet));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "Choose Next to continue"}));
    ASSERT_TRUE(waitUntil([&] { return editor.noteText() == "Choose Next to continue"; }, 10000)) << editor.noteText().toStdString();
    snapshot("click_note_sheet_light");
    ASSERT_TRUE(front(sheet));
    ASSERT_TRUE(click(sheet->findChild<QAbstractButton*>("addNote")));
    ASSERT_TRUE(waitUntil([&] { return editor.project().edits.walkthrough.has_value(); }, 10000)) << "no note added";
    const WalkthroughCue note = editor.project().edits.walkthrough->first();
    EXPECT_EQ(note.text, "Choose Next to continue");
    EXPECT_DOUBLE_EQ(note.start, 4);
    EXPECT_DOUBLE_EQ(note.end, 7);
    EXPECT_DOUBLE_EQ(note.x, 0.3);
    EXPECT_NEAR(note.y, 0.48, 1e-12);
    EXPECT_EQ(editor.inspector(), "walkthrough");
    const QJsonArray storedNotes = storedEdits(package).value("walkthrough").toArray();
    ASSERT_EQ(storedNotes.size(), 1);
    EXPECT_EQ(storedNotes[0].toObject().value("text").toString(), "Choose Next to continue");

    if (qEnvironmentVariableIsEmpty("KELVORAN_SNAPSHOTS"))
        return;
    // Pictures of each canvas tab, the prompt and the sheet, light and dark.
    for (const bool dark : {false, true}) {
        const QString look = dark ? "dark" : "light";
        QApplication::setPalette(GoldenImage::palette(dark));
        editor.selectTab("video");
        editor.pauseAndSeek(5);
        editor.setLayoutAtPlayhead(CameraLayout::pip);
        for (const char* name : {"canvas", "screen", "camera"}) {
            const QString tab = QString::fromLatin1(name);
            editor.setCanvasTab(tab);
            snapshot("canvas_" + tab + "_" + look);
        }
        editor.setCanvasTab("canvas");
        auto* markers = page->findChild<QAbstractButton*>("layoutMarkers");
        auto* menu = markers->findChild<QMenu*>("layoutMarkerMenu");
        waitUntil([&] { return markers->isVisible(); }, 5000);
        spin(300);
        // Opened as the button opens it, without its nested event loop.
        menu->popup(markers->mapToGlobal(QPoint(0, markers->height())));
        if (waitUntil([&] { return menu->isVisible(); }, 5000) && !menu->actions().isEmpty()) {
            const QRect item = menu->actionGeometry(menu->actions().last());
            xdotool({"mousemove", "--sync", QString::number(menu->mapToGlobal(item.center()).x()),
                     QString::number(menu->mapToGlobal(item.center()).y())});
            snapshot("layout_markers_" + look);
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(w) && w->isVisible())
                w->close();
        waitUntil([&] { return !menu->isVisible(); }, 5000);
        if (dark) {
            editor.chooseZoomFocus();
            snapshot("placement_prompt_dark");
            editor.cancelPlacement();
            editor.beginClickNote(editor.project().clicks->first());
            snapshot("click_note_sheet_dark");
            editor.setShowingNote(false);
        }
    }
}

} // namespace
