// The editor page's canvas, driven by real mouse and key events: what is drawn becomes part of
// the project, one undo step at a time.
#include "editor/markup_canvas.h"
#include "editor/screenshot_editor.h"
#include "editor/screenshot_editor_view.h"
#include "fake_editor_host.h"
#include "scenes.h"

#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(EditorCanvas, DrawingOnThePageAddsAndDeletesMarkupsWithUndo)
{
    CaptureProject project(QStringLiteral("Board"), QStringLiteral("image"), 300, 200);
    ScreenshotEditorView view(std::make_unique<FakeEditorHost>(), project, Scenes::backdrop(300, 200));
    view.resize(900, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* canvas = view.findChild<MarkupCanvas*>();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->isVisible());
    // The canvas fills the scroll area at zoom 1 and shows the picture.
    const auto* scroller = view.findChild<QScrollArea*>();
    EXPECT_EQ(canvas->size(), scroller->viewport()->size());
    const QRectF image = canvas->imageRect();
    ASSERT_GT(image.width(), 100);
    EXPECT_NEAR(image.width() / image.height(), 1.5, 0.01);

    auto at = [&](double x, double y) {
        return QPointF(image.x() + x * image.width(), image.y() + y * image.height()).toPoint();
    };
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(0.2, 0.2));
    QTest::mouseMove(canvas, at(0.4, 0.3));
    QTest::mouseMove(canvas, at(0.6, 0.5));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(0.6, 0.5));

    ScreenshotEditor& editor = view.editor();
    ASSERT_EQ(editor.project().annotations.size(), 1);
    const Markup& arrow = editor.project().annotations[0];
    EXPECT_EQ(arrow.tool, MarkupTool::arrow);
    EXPECT_NEAR(arrow.points[1].x(), 0.6, 0.01);
    EXPECT_NEAR(*arrow.fontSize, editor.fontSize() / 300, 1e-12);
    EXPECT_EQ(editor.selectedID(), arrow.id);
    EXPECT_TRUE(editor.canUndo());
    EXPECT_TRUE(editor.dirty());
    // The canvas got the new state back.
    EXPECT_EQ(canvas->inputs().marks, editor.project().annotations);

    // Backspace deletes the selected markup; undo brings it back.
    QTest::keyClick(canvas, Qt::Key_Backspace);
    EXPECT_TRUE(editor.project().annotations.isEmpty());
    editor.undo();
    EXPECT_EQ(editor.project().annotations.size(), 1);
    EXPECT_EQ(canvas->inputs().marks.size(), 1);
}

} // namespace
