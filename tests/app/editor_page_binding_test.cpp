// The main window's editor page: which screenshot it edits, when it is rebuilt, and that its
// Save, Copy, Pin and Back reach the library, the clipboard, the pins and the model.
#include "app/main_window_binding.h"

#include "app_model_fixture.h"
#include "capture/pinned_screenshot.h"
#include "capture/pinned_screenshot_panel.h"
#include "editor/screenshot_editor.h"
#include "editor/screenshot_editor_view.h"
#include "ui/main_window.h"
#include "ui/settings_keys.h"
#include "ui/sidebar_view.h"
#include "timeline/video_timeline_view.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>

namespace {

using EditorPage = AppModelFixture;

ScreenshotEditorView* pageOf(const MainWindow& window)
{
    return qobject_cast<ScreenshotEditorView*>(window.editorPage());
}

// A 30 x 20 screenshot of one colour, stored in the library as `name`.
CaptureProject storeScreenshot(Library& library, const QString& name, QColor colour)
{
    QImage shot(30, 20, QImage::Format_RGB32);
    shot.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    shot.save(&buffer, "PNG");
    return library.addScreenshot(bytes, library.newScreenshotURL(name), CaptureProject(name, "image", 30, 20));
}

TEST_F(EditorPage, AScreenshotWaitingToBeEditedOpensInTheEditorAndIsSavedIntoTheLibrary)
{
    MainWindow window;
    bindMainWindow(*model, window);
    window.show();
    EXPECT_EQ(pageOf(window), nullptr);

    QImage shot(64, 48, QImage::Format_RGB32);
    shot.fill(Qt::darkCyan);
    model->showClipboardPreview(shot);
    model->setEditingClipboardPreview(true);
    ScreenshotEditorView* page = pageOf(window);
    ASSERT_NE(page, nullptr);
    ScreenshotEditor& editor = page->editor();
    EXPECT_TRUE(editor.project().name.startsWith("Screenshot ")) << editor.project().name.toStdString();
    EXPECT_EQ(editor.project().kind, "image");
    EXPECT_EQ(editor.project().size(), QSizeF(64, 48));
    EXPECT_EQ(editor.baseImage(), shot);
    EXPECT_TRUE(page->isVisible());

    model->setNotice(QStringLiteral("Something else"));
    EXPECT_EQ(pageOf(window), page) << "the same screenshot keeps its editor";

    editor.addMarkup(Markup(MarkupTool::redact, {QPointF(0, 0), QPointF(0.5, 0.5)}, QStringLiteral("000000")));
    editor.setSaveLocationAsker([](const ScreenshotEditor::SaveQuestion& q) {
        return std::optional<QString>(QDir(*q.folder).filePath(q.fileName));
    });
    editor.save(false);
    EXPECT_EQ(model->notice(), "Screenshot saved");
    ASSERT_EQ(library->projects().size(), 1);
    const CaptureProject saved = library->projects()[0];
    EXPECT_EQ(saved.id, editor.project().id);
    ASSERT_TRUE(saved.savedImagePath);
    EXPECT_TRUE(saved.savedImagePath->startsWith(QDir(library->root()).filePath("Screenshots/")));
    const QImage file(*saved.savedImagePath);
    EXPECT_EQ(file.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(file.pixelColor(60, 40), QColor(Qt::darkCyan));
    EXPECT_EQ(pageOf(window), page) << "saving keeps the editor";

    editor.copyImage();
    EXPECT_EQ(model->notice(), "Edited screenshot copied");
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(QImage::fromData(copied->data("image/png")).pixelColor(5, 5), QColor(Qt::black));

    const qsizetype pinned = PinnedScreenshot::shared().panels().size();
    editor.pinImage();
    EXPECT_EQ(PinnedScreenshot::shared().panels().size(), pinned + 1);
    PinnedScreenshot::shared().panels().last()->close();

    // Another screenshot replaces the editor and its history.
    model->showClipboardPreview(shot);
    model->setEditingClipboardPreview(true);
    ASSERT_NE(pageOf(window), nullptr);
    EXPECT_NE(pageOf(window), page);
    EXPECT_FALSE(pageOf(window)->editor().canUndo());

    pageOf(window)->editor().back();
    EXPECT_FALSE(model->editingClipboardPreview());
    EXPECT_EQ(pageOf(window), nullptr) << "Back closes the editor";
}

TEST_F(EditorPage, ASelectedScreenshotOpensInTheScreenshotEditor)
{
    MainWindow window;
    bindMainWindow(*model, window);
    window.show();
    const CaptureProject stored = storeScreenshot(*library, QStringLiteral("Kept"), Qt::yellow);

    model->setSelection(stored.id);
    ASSERT_NE(pageOf(window), nullptr);
    EXPECT_EQ(pageOf(window)->editor().project().id, stored.id);
    EXPECT_TRUE(pageOf(window)->editor().previewImage().isNull());
    EXPECT_EQ(pageOf(window)->editor().baseImage()->pixelColor(3, 3), QColor(Qt::yellow));
    EXPECT_EQ(pageOf(window)->editor().savedURL(), stored.savedImagePath);

    model->setSelection(QUuid::createUuid()); // nothing the library knows
    EXPECT_EQ(pageOf(window), nullptr);
}

// A screenshot asked for when Kelvoran starts is saved and selected before the main window
// exists: the window opens on it, as it would have had it been there.
TEST_F(EditorPage, AScreenshotSelectedBeforeTheWindowIsBuiltOpensWithIt)
{
    const CaptureProject stored = storeScreenshot(*library, QStringLiteral("First"), Qt::magenta);
    model->setSelection(stored.id);

    MainWindow window;
    bindMainWindow(*model, window);
    window.show();
    ASSERT_NE(pageOf(window), nullptr);
    EXPECT_EQ(pageOf(window)->editor().project().id, stored.id);
    EXPECT_EQ(pageOf(window)->editor().baseImage()->pixelColor(3, 3), QColor(Qt::magenta));
}

VideoEditorView* videoPageOf(const MainWindow& window)
{
    return qobject_cast<VideoEditorView*>(window.editorPage());
}

TEST_F(EditorPage, ASelectedRecordingOpensInTheVideoEditorWhichSavesThroughTheLibrary)
{
    MainWindow window;
    bindMainWindow(*model, window);
    window.show();
    CaptureProject recording("Talk", "video", 1280, 720);
    recording.duration = 30;
    recording.edits.end = 30;
    recording.screen = MediaFile{QStringLiteral("screen.mov"), 0}; // a file that is not there
    library->prepareFolder(recording);
    library->update(recording);
    ASSERT_EQ(library->projects().size(), 1);

    model->setSelection(recording.id);
    VideoEditorView* page = videoPageOf(window);
    ASSERT_NE(page, nullptr) << "a recording whose tracks are gone still opens";
    EXPECT_EQ(pageOf(window), nullptr);
    VideoEditorState& editor = page->editor();
    EXPECT_EQ(editor.project().id, recording.id);
    EXPECT_EQ(page->timeline().folder(), library->folder(recording));
    EXPECT_DOUBLE_EQ(editor.previewFraction(), 0.6) << "the stored default";

    editor.pauseAndSeek(12);
    page->timeline().splitAtPlayhead();
    ASSERT_EQ(library->projects()[0].edits.splitPoints, QList<double>{12}) << "saved at once";
    EXPECT_EQ(videoPageOf(window), page) << "the editor's own save keeps the editor";

    editor.adjustPreviewSize(true);
    EXPECT_DOUBLE_EQ(model->defaults().real(SettingsKeys::walkthroughPreviewFraction), 0.65);

    editor.setExporting(true);
    EXPECT_TRUE(model->exporting());
    editor.setExporting(false);

    // The expanded preview takes the sidebar's room; leaving the editor gives it back.
    editor.toggleExpandedPreview();
    EXPECT_FALSE(window.sidebar().isVisible());
    editor.setName(QStringLiteral("Renamed"));
    page->button("back")->click();
    EXPECT_TRUE(model->selection().isNull());
    EXPECT_EQ(videoPageOf(window), nullptr);
    EXPECT_TRUE(window.sidebar().isVisible());
    EXPECT_EQ(library->projects()[0].name, "Renamed") << "leaving writes the unsaved name";

    // Reopened: fresh state, empty stacks.
    model->setSelection(recording.id);
    ASSERT_NE(videoPageOf(window), nullptr);
    EXPECT_FALSE(videoPageOf(window)->editor().canUndo());
    EXPECT_EQ(videoPageOf(window)->editor().project().edits.splitPoints, QList<double>{12});
}

TEST_F(EditorPage, EditStepGuideWithoutAGuideEditorSaysSo)
{
    MainWindow window;
    bindMainWindow(*model, window);
    window.show();
    CaptureProject recording("Guided", "video", 640, 480);
    recording.duration = 5;
    recording.edits.end = 5;
    recording.guideBookmark = QByteArray("/nowhere/Guided.kelvguide");
    library->prepareFolder(recording);
    library->update(recording);
    model->setSelection(recording.id);
    VideoEditorView* page = videoPageOf(window);
    ASSERT_NE(page, nullptr);
    page->button("editStepGuide")->click();
    EXPECT_EQ(model->error(), "Step guides are not available in this version yet.");
    EXPECT_FALSE(model->showStepGuide());
    EXPECT_EQ(videoPageOf(window), page);
}

} // namespace
