// The editor answers the keys Linux users press, with real key events through the window's
// shortcuts: undo and redo, copy, delete, and typing into a text just placed.
#include "editor/markup_canvas.h"
#include "editor/screenshot_editor.h"
#include "editor/screenshot_editor_view.h"
#include "fake_editor_host.h"
#include "scenes.h"
#include "support/event_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EditorKeys : public testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<FakeEditorHost>();
        host = owned.get();
        view = std::make_unique<ScreenshotEditorView>(std::move(owned), project, Scenes::backdrop(300, 200));
        view->resize(900, 640);
        view->show();
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        canvas = view->findChild<MarkupCanvas*>();
        ASSERT_NE(canvas, nullptr);
    }

    QPoint at(double x, double y) const
    {
        const QRectF image = canvas->imageRect();
        return QPointF(image.x() + x * image.width(), image.y() + y * image.height()).toPoint();
    }
    void drag(QPointF from, QPointF to)
    {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        QTest::mouseMove(canvas, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(canvas, at(to.x(), to.y()));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
    }
    ScreenshotEditor& editor() { return view->editor(); }
    qsizetype marks() { return editor().project().annotations.size(); }

    CaptureProject project{QStringLiteral("Board"), QStringLiteral("image"), 300, 200};
    FakeEditorHost* host = nullptr;
    std::unique_ptr<ScreenshotEditorView> view;
    MarkupCanvas* canvas = nullptr;
};

TEST_F(EditorKeys, UndoRedoCopyAndDeleteAnswerWhereverTheFocusIs)
{
    drag({0.2, 0.2}, {0.6, 0.5});
    ASSERT_EQ(marks(), 1);
    // Focus away from the canvas, as after clicking a toolbar button.
    QWidget* button = view->findChild<QAbstractButton*>("undo");
    button->setFocus();
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        qsizetype marks;
    } steps[] = {
        {"Ctrl+Z undoes", Qt::Key_Z, Qt::ControlModifier, 0},
        {"Ctrl+Shift+Z redoes", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {"Ctrl+Z again", Qt::Key_Z, Qt::ControlModifier, 0},
        {"Ctrl+Y redoes", Qt::Key_Y, Qt::ControlModifier, 1},
    };
    for (const auto& step : steps) {
        QTest::keyClick(button, Qt::Key(step.key), step.modifiers);
        EXPECT_EQ(marks(), step.marks) << step.what;
    }

    QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(host->copies.size(), 1) << "Ctrl+C copies as the Copy action does";
    EXPECT_EQ(host->copies[0].size(), QSize(300, 200));
    QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(waitUntil([&] { return host->copies.size() == 2; })) << "Shift+Ctrl+C still copies";

    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        editor().selectMarkup(editor().project().annotations.value(0).id);
        QTest::keyClick(button, key);
        EXPECT_EQ(marks(), 0) << "deleted with " << key;
        editor().undo();
        ASSERT_EQ(marks(), 1);
    }

    // A text field keeps its own keys: Backspace and Ctrl+Z edit the name, not the markups.
    auto* name = view->findChild<QLineEdit*>("name");
    name->setFocus();
    QTest::keyClicks(name, "ab");
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(marks(), 1);
}

TEST_F(EditorKeys, TypingAfterPlacingATextWritesIt)
{
    editor().selectTool(MarkupTool::text);
    drag({0.2, 0.3}, {0.7, 0.5});
    ASSERT_EQ(marks(), 1);
    const QUuid id = editor().project().annotations[0].id;
    ASSERT_TRUE(canvas->typing());

    QTest::keyClicks(canvas, "Hello, world");
    EXPECT_EQ(editor().project().annotations[0].text, "Hello, world") << "the placeholder is replaced";
    QTest::keyClick(canvas, Qt::Key_Backspace);
    QTest::keyClick(canvas, Qt::Key_Backspace);
    EXPECT_EQ(editor().project().annotations[0].text, "Hello, wor") << "Backspace takes characters while typing";
    EXPECT_EQ(marks(), 1);
    EXPECT_EQ(editor().selectedID(), id);
    EXPECT_EQ(editor().selectedText(), "Hello, wor") << "the options bar shows the typed words";

    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(canvas->typing());
    QTest::keyClicks(canvas, "xyz");
    EXPECT_EQ(editor().project().annotations[0].text, "Hello, wor") << "typing ended with Escape";
    QTest::keyClick(canvas, Qt::Key_Backspace);
    EXPECT_EQ(marks(), 0) << "after typing, Backspace deletes the markup again";
}

// Choosing a tool changes the options above the picture; the picture stays where it is.
TEST_F(EditorKeys, ThePictureKeepsItsPlaceAcrossEveryTool)
{
    std::optional<QRect> first;
    for (const MarkupTool tool : MarkupTool::allCases()) {
        editor().selectTool(tool);
        QApplication::processEvents();
        view->layout()->activate();
        const QRect place(canvas->mapTo(view.get(), QPoint(0, 0)), canvas->size());
        if (!first)
            first = place;
        EXPECT_EQ(place, *first) << tool.rawValue().toStdString();
    }
    editor().enterSelectMode();
    QApplication::processEvents();
    EXPECT_EQ(QRect(canvas->mapTo(view.get(), QPoint(0, 0)), canvas->size()), *first) << "select";
}

} // namespace
