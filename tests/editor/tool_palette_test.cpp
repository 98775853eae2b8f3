// The palette: every tool chosen by its button with the style each tool remembers, the modes,
// the crop buttons and the buttons that come and go with the editor's state.
#include "widgets/editor_action_style.h"
#include "editor/tool_palette_view.h"
#include "editor_state_fixture.h"
#include "support/event_wait.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QPushButton>

namespace {

class ToolPalette : public EditorStateFixture {
protected:
    void SetUp() override
    {
        editor = make();
        palette = std::make_unique<ToolPaletteView>(*editor);
        palette->show();
    }
    template <typename T = QAbstractButton>
    T* button(const QString& name) const
    {
        return palette->findChild<T*>(name);
    }
    bool highlighted(QAbstractButton* b) const
    {
        const auto* style = qobject_cast<const EditorActionStyle*>(b->style());
        return style && style->selected();
    }
    MarkupStyle plainNoBold() const
    {
        MarkupStyle style;
        style.bold = false;
        style.fontName = QStringLiteral("Georgia");
        return style;
    }

    std::unique_ptr<ScreenshotEditor> editor;
    std::unique_ptr<ToolPaletteView> palette;
};

TEST_F(ToolPalette, EveryToolButtonChoosesItsToolWithItsHelpAndHighlight)
{
    const QList<MarkupTool> tools = MarkupTool::allCases();
    ASSERT_EQ(tools.size(), 11);
    for (const MarkupTool tool : tools) {
        if (tool == MarkupTool::simplify)
            continue; // starts detection; below
        QAbstractButton* b = palette->toolButton(tool);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), tool == MarkupTool::redact ? QStringLiteral("Solid redaction") : tool.title());
        b->click();
        EXPECT_EQ(editor->tool(), tool) << tool.rawValue().toStdString();
        EXPECT_FALSE(editor->selecting());
        EXPECT_FALSE(editor->cropping());
        for (const MarkupTool other : tools)
            EXPECT_EQ(highlighted(palette->toolButton(other)), other == tool) << other.rawValue().toStdString();
        EXPECT_FALSE(highlighted(button("select")));
    }
    button("select")->click();
    EXPECT_TRUE(editor->selecting());
    EXPECT_TRUE(highlighted(button("select")));
    EXPECT_FALSE(highlighted(palette->toolButton(editor->tool())));
}

TEST_F(ToolPalette, EachToolKeepsItsOwnStyleWhileTheEditorIsOpen)
{
    EXPECT_TRUE(editor->toolStyles().isEmpty());
    palette->toolButton(MarkupTool::pen)->click();
    EXPECT_EQ(editor->markupStyle(), MarkupStyle()); // nothing stored yet: the default

    palette->toolButton(MarkupTool::arrow)->click();
    editor->setBoundStyle(plainNoBold());
    palette->toolButton(MarkupTool::pen)->click();
    EXPECT_EQ(editor->markupStyle(), MarkupStyle());
    palette->toolButton(MarkupTool::arrow)->click();
    EXPECT_EQ(editor->markupStyle(), plainNoBold());
    // Choosing the current tool again keeps its style.
    palette->toolButton(MarkupTool::arrow)->click();
    EXPECT_EQ(editor->markupStyle(), plainNoBold());
}

TEST_F(ToolPalette, SelectModeDoesNotStoreItsStyleUnderTheLastToolButEditsReachTheSelectedTool)
{
    palette->toolButton(MarkupTool::rectangle)->click();
    Markup arrow(MarkupTool::arrow, {QPointF(0.1, 0.1), QPointF(0.3, 0.3)}, QStringLiteral("FF654F"));
    editor->addMarkup(arrow);
    button("select")->click();
    editor->selectMarkup(arrow.id);
    editor->setBoundStyle(plainNoBold());
    EXPECT_EQ(editor->toolStyles().value(MarkupTool::arrow), plainNoBold());
    EXPECT_EQ(editor->selectedMarkup()->style, plainNoBold());
    // In select mode the style for new drawings stays as it was.
    EXPECT_EQ(editor->markupStyle(), MarkupStyle());

    palette->toolButton(MarkupTool::ellipse)->click();
    // Left for select mode, the rectangle tool had nothing stored.
    EXPECT_FALSE(editor->toolStyles().contains(MarkupTool::rectangle));
    palette->toolButton(MarkupTool::arrow)->click();
    EXPECT_EQ(editor->markupStyle(), plainNoBold());
}

TEST_F(ToolPalette, CropButtonsFollowCropMode)
{
    auto* apply = button<QPushButton>("applyCrop");
    auto* cancel = button<QPushButton>("cancelCrop");
    auto* reset = button<QPushButton>("resetCrop");
    EXPECT_FALSE(apply->isVisible());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_FALSE(reset->isVisible());

    // Return and Escape belong to the crop buttons, whose shortcuts count only while shown.
    EXPECT_EQ(apply->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(cancel->shortcut(), QKeySequence(Qt::Key_Escape));

    button("crop")->click();
    EXPECT_TRUE(editor->cropping());
    EXPECT_TRUE(highlighted(button("crop")));
    EXPECT_EQ(editor->cropDraft(), QRectF(0, 0, 1, 1));
    EXPECT_TRUE(apply->isVisible());
    EXPECT_TRUE(cancel->isVisible());
    editor->updateCropDraft(QRectF(0.1, 0.1, 0.5, 0.5));
    apply->click();
    ASSERT_TRUE(editor->project().crop);
    EXPECT_EQ(*editor->project().crop, QRectF(0.1, 0.1, 0.5, 0.5));
    EXPECT_TRUE(editor->selecting());
    EXPECT_FALSE(apply->isVisible());

    // Reset crop shows also in crop mode once there is a crop, and goes after use.
    button("crop")->click();
    EXPECT_EQ(editor->cropDraft(), QRectF(0.1, 0.1, 0.5, 0.5));
    EXPECT_TRUE(reset->isVisible());
    editor->updateCropDraft(QRectF(0.2, 0.2, 0.2, 0.2));
    cancel->click();
    EXPECT_FALSE(editor->cropping());
    EXPECT_EQ(editor->cropDraft(), QRectF(0.2, 0.2, 0.2, 0.2)); // kept until the next entry
    reset->click();
    EXPECT_FALSE(editor->project().crop);
    EXPECT_FALSE(reset->isVisible());

    // Crop pressed again leaves crop mode without applying, and ends select mode.
    button("select")->click();
    button("crop")->click();
    editor->updateCropDraft(QRectF(0.3, 0.3, 0.3, 0.3));
    button("crop")->click();
    EXPECT_FALSE(editor->cropping());
    EXPECT_FALSE(editor->selecting());
    EXPECT_FALSE(editor->project().crop);
}

TEST_F(ToolPalette, ChoosingAToolEndsCropModeAndClearsTheSelection)
{
    button("crop")->click();
    editor->updateCropDraft(QRectF(0.1, 0.1, 0.5, 0.5));
    palette->toolButton(MarkupTool::pen)->click();
    EXPECT_FALSE(editor->cropping());
    EXPECT_FALSE(editor->project().crop);

    auto* remove = button("deleteSelected");
    EXPECT_FALSE(remove->isVisible());
    addText(*editor);
    EXPECT_TRUE(remove->isVisible()); // a new annotation is selected
    palette->toolButton(MarkupTool::arrow)->click();
    EXPECT_FALSE(editor->selectedID());
    EXPECT_FALSE(remove->isVisible());

    addText(*editor);
    remove->click();
    EXPECT_TRUE(editor->project().annotations.size() == 1);
    EXPECT_FALSE(remove->isVisible());
}

TEST_F(ToolPalette, AnAnalysisDisablesTheAnalysesAndShowsTheSpinnerUntilItEnds)
{
    reader.lines = {{QRect(10, 10, 200, 20), QStringLiteral("Hello there"), 0.9f}};
    auto* spinner = palette->findChild<QProgressBar*>("analysisProgress");
    EXPECT_FALSE(spinner->isVisible());
    button("recognizeText")->click();
    EXPECT_TRUE(editor->recognizingText());
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_FALSE(button("recognizeText")->isEnabled());
    EXPECT_FALSE(button("suggestRedactions")->isEnabled());

    // Simplify chosen meanwhile: the tool and select mode, but no second reading.
    palette->toolButton(MarkupTool::simplify)->click();
    EXPECT_EQ(editor->tool(), MarkupTool::simplify);
    EXPECT_TRUE(editor->selecting());
    EXPECT_EQ(reader.readings, 1);

    ASSERT_TRUE(waitUntil([&] { return !editor->recognizingText(); }));
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_TRUE(button("recognizeText")->isEnabled());
    EXPECT_EQ(editor->recognizedText(), QStringLiteral("Hello there"));
}

TEST_F(ToolPalette, TheSimplifyToolStartsDetectionAndAnotherToolClosesTheReview)
{
    reader.lines = {{QRect(100, 100, 300, 30), QStringLiteral("Account settings"), 0.9f}};
    palette->toolButton(MarkupTool::simplify)->click();
    EXPECT_TRUE(editor->recognizingText());
    ASSERT_TRUE(waitUntil([&] { return editor->showingSimplify(); }));
    EXPECT_FALSE(editor->selecting());
    EXPECT_FALSE(editor->simplifyRegions().isEmpty());

    const int steps = int(editor->undoStack().size());
    palette->toolButton(MarkupTool::arrow)->click();
    EXPECT_FALSE(editor->showingSimplify());
    EXPECT_EQ(editor->undoStack().size(), steps);
}

TEST_F(ToolPalette, TheSelectButtonClosesTheReviewAndLeavesCropModeWithoutApplying)
{
    reader.lines = {{QRect(100, 100, 300, 30), QStringLiteral("Account settings"), 0.9f}};
    palette->toolButton(MarkupTool::simplify)->click();
    ASSERT_TRUE(waitUntil([&] { return editor->showingSimplify(); }));
    button("select")->click();
    EXPECT_FALSE(editor->showingSimplify());
    EXPECT_TRUE(editor->selecting());
    EXPECT_TRUE(highlighted(button("select")));

    button("crop")->click();
    editor->updateCropDraft(QRectF(0.2, 0.2, 0.3, 0.3));
    button("select")->click();
    EXPECT_FALSE(editor->cropping());
    EXPECT_TRUE(editor->selecting());
    EXPECT_FALSE(editor->project().crop) << "the box is not applied";
    EXPECT_FALSE(editor->canUndo());
    // Crop mode starts again from the capture's crop, not from the abandoned box.
    button("crop")->click();
    EXPECT_EQ(editor->cropDraft(), QRectF(0, 0, 1, 1));
}

} // namespace
