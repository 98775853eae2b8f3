// The main window's editor page: which screenshot it edits, when it is rebuilt, and that its
// Save, Copy, Pin and Back reach the library, the clipboard, the pins and the model.
#include "app/main_window_binding.h"

#include "app_model_fixture.h"
#include "capture/pinned_screenshot.h"
#include "capture/pinned_screenshot_panel.h"
#include "editor/screenshot_editor.h"
#include "editor/screenshot_editor_view.h"
#include "ui/main_window.h"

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

TEST_F(EditorPage, ASelectedScreenshotOpensInTheEditorAndARecordingDoesNot)
{
    MainWindow window;
    bindMainWindow(*model, window);
    window.show();
    QImage shot(30, 20, QImage::Format_RGB32);
    shot.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    shot.save(&buffer, "PNG");
    const CaptureProject stored = library->addScreenshot(bytes, library->newScreenshotURL(QStringLiteral("Kept")),
                                                         CaptureProject("Kept", "image", 30, 20));

    model->setSelection(stored.id);
    ASSERT_NE(pageOf(window), nullptr);
    EXPECT_EQ(pageOf(window)->editor().project().id, stored.id);
    EXPECT_TRUE(pageOf(window)->editor().previewImage().isNull());
    EXPECT_EQ(pageOf(window)->editor().baseImage()->pixelColor(3, 3), QColor(Qt::yellow));
    EXPECT_EQ(pageOf(window)->editor().savedURL(), stored.savedImagePath);

    model->setSelection(QUuid::createUuid()); // nothing the library knows, as a recording here
    EXPECT_EQ(pageOf(window), nullptr);
}

} // namespace
