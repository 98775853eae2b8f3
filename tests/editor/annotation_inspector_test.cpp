// The tool options: which rows and hint show for the tool in use or the selected annotation,
// and how each control writes into the selected annotation, one undo step per burst of edits
// (the clock is moved by hand).
#include "editor/annotation_inspector_panel.h"
#include "editor_state_fixture.h"
#include "rendering/markup_renderer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

using namespace std::chrono_literals;

namespace {

class Inspector : public EditorStateFixture {
protected:
    void SetUp() override
    {
        editor = make();
        panel = std::make_unique<AnnotationInspectorPanel>(*editor);
        panel->show();
    }
    template <typename T>
    T* control(const QString& name) const
    {
        T* found = panel->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QString hint() const { return control<QLabel>("toolHint")->text(); }
    bool textRowShown() const { return control<QLineEdit>("text")->isVisible(); }
    bool blurRowShown() const { return control<QSlider>("blurStrength")->isVisible(); }
    // Drags the Size slider to `pixels`, one change every `step`.
    void dragSize(std::initializer_list<int> pixels, std::chrono::milliseconds step)
    {
        for (const int px : pixels) {
            advance(step);
            control<QSlider>("size")->setValue(px * AnnotationInspectorPanel::sizeScale);
        }
    }

    std::unique_ptr<ScreenshotEditor> editor;
    std::unique_ptr<AnnotationInspectorPanel> panel;
};

TEST_F(Inspector, EachToolShowsItsRowsAndHint)
{
    struct Case {
        MarkupTool tool;
        bool textRow;
        bool blurRow;
        QString hint;
    };
    const QList<Case> cases{
        {MarkupTool::arrow, false, false, "Drag on the image to add markup"},
        {MarkupTool::text, true, false, "Drag a text box, then edit its wording and size above"},
        {MarkupTool::blur, false, true, "Drag a blur region. Use solid redaction for passwords and secrets."},
        {MarkupTool::redact, false, false,
         "Solid redaction hides pixels in copies and exports. Use Save as to keep the original image."},
        {MarkupTool::magnify, false, false,
         "Drag around a detail to magnify. Choose Select to move the circle or change its focus."},
        {MarkupTool::number, false, false, "Drag on the image to add markup"},
    };
    for (const Case& c : cases) {
        editor->selectTool(c.tool);
        EXPECT_EQ(textRowShown(), c.textRow) << c.tool.rawValue().toStdString();
        EXPECT_EQ(blurRowShown(), c.blurRow) << c.tool.rawValue().toStdString();
        EXPECT_EQ(hint(), c.hint);
    }

    // Crop mode's hint whatever the tool; select mode's unless the tool has its own.
    editor->toggleCrop();
    EXPECT_TRUE(hint().startsWith("Drag to select, move the box, or resize its edges.")) << hint().toStdString();
    editor->selectTool(MarkupTool::text);
    editor->enterSelectMode();
    EXPECT_TRUE(textRowShown()); // the last drawing tool's rows
    EXPECT_EQ(hint(), "Click to select · Drag to move · Drag the square to resize · Drag the circle to rotate text");
    editor->selectTool(MarkupTool::blur);
    editor->enterSelectMode();
    EXPECT_EQ(hint(), "Drag a blur region. Use solid redaction for passwords and secrets.");
}

TEST_F(Inspector, ASelectedBlurRegionShowsItsOwnStrengthUnderAnotherTool)
{
    editor->selectTool(MarkupTool::rectangle);
    Markup region(MarkupTool::blur, {QPointF(0.1, 0.1), QPointF(0.3, 0.3)}, QStringLiteral("000000"));
    region.blurRadius = 10; // strength 50
    editor->addMarkup(region);
    EXPECT_TRUE(blurRowShown());
    EXPECT_FALSE(textRowShown());
    EXPECT_EQ(hint(), "Drag a blur region. Use solid redaction for passwords and secrets.");
    EXPECT_EQ(control<QSlider>("blurStrength")->value(), 50 * AnnotationInspectorPanel::blurScale);
    EXPECT_EQ(control<QLabel>("blurValue")->text(), "50%");

    control<QSlider>("blurStrength")->setValue(100 * AnnotationInspectorPanel::blurScale);
    EXPECT_DOUBLE_EQ(*editor->selectedMarkup()->blurRadius, 80);
    EXPECT_DOUBLE_EQ(editor->blur(), 80);
}

TEST_F(Inspector, WithNothingSelectedTheBlurSliderChangesOnlyFutureRegions)
{
    editor->selectTool(MarkupTool::blur);
    control<QSlider>("blurStrength")->setValue(50 * AnnotationInspectorPanel::blurScale);
    EXPECT_NEAR(editor->blur(), 10, 1e-9);
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->dirty());
    EXPECT_EQ(control<QLabel>("blurValue")->text(), "50%");
}

TEST_F(Inspector, TheSizeSliderShowsAndStoresSizesAsFractionsOfTheImageWidth)
{
    editor->selectTool(MarkupTool::text);
    addText(*editor, 0.05); // of a 1000-pixel-wide image
    EXPECT_EQ(control<QLabel>("sizeValue")->text(), "50 px");
    EXPECT_EQ(control<QSlider>("size")->value(), 50 * AnnotationInspectorPanel::sizeScale);
    advance(1s);
    control<QSlider>("size")->setValue(80 * AnnotationInspectorPanel::sizeScale);
    EXPECT_DOUBLE_EQ(*editor->selectedMarkup()->fontSize, 0.08);
    EXPECT_DOUBLE_EQ(editor->fontSize(), 80);
    EXPECT_EQ(control<QLabel>("sizeValue")->text(), "80 px");
}

TEST_F(Inspector, ATextWithoutASizeOfItsOwnShowsTheEditorsAndTakesTheFirstChange)
{
    editor->selectTool(MarkupTool::text);
    Markup plain(MarkupTool::text, {QPointF(0.1, 0.1), QPointF(0.4, 0.2)}, QStringLiteral("Note"),
                 QStringLiteral("FF654F"));
    editor->addMarkup(plain); // no fontSize
    EXPECT_EQ(control<QLabel>("sizeValue")->text(), "36 px");
    EXPECT_EQ(control<QSlider>("size")->value(), 36 * AnnotationInspectorPanel::sizeScale);
    control<QSlider>("size")->setValue(120 * AnnotationInspectorPanel::sizeScale);
    EXPECT_DOUBLE_EQ(*editor->selectedMarkup()->fontSize, 0.12); // of the 1000-pixel width
    EXPECT_DOUBLE_EQ(editor->fontSize(), 120);
}

TEST_F(Inspector, ADragIsOneUndoStepAndAPauseStartsAnother)
{
    editor->selectTool(MarkupTool::text);
    addText(*editor, 0.05);
    const qsizetype before = editor->undoStack().size();

    // Two seconds of dragging, a change every 0.1 s.
    for (int i = 0; i < 20; ++i)
        dragSize({51 + i}, 100ms);
    EXPECT_EQ(editor->undoStack().size(), before + 1);
    EXPECT_TRUE(editor->dirty());
    advance(1s);
    dragSize({100, 110}, 100ms);
    EXPECT_EQ(editor->undoStack().size(), before + 2);

    editor->undo();
    editor->selectMarkup(editor->project().annotations.constLast().id);
    EXPECT_DOUBLE_EQ(*editor->selectedMarkup()->fontSize, 0.07);
    editor->undo();
    editor->selectMarkup(editor->project().annotations.constLast().id);
    EXPECT_DOUBLE_EQ(*editor->selectedMarkup()->fontSize, 0.05);
    // Exactly 0.7 s apart still merges; more starts a new step.
    const qsizetype merged = editor->undoStack().size();
    dragSize({60}, 5s);
    dragSize({61}, 700ms);
    EXPECT_EQ(editor->undoStack().size(), merged + 1);
    dragSize({62}, 701ms);
    EXPECT_EQ(editor->undoStack().size(), merged + 2);
}

TEST_F(Inspector, SelectingAnotherAnnotationStartsANewStepAtOnce)
{
    editor->selectTool(MarkupTool::text);
    const Markup first = addText(*editor);
    const Markup second = addText(*editor);
    editor->selectMarkup(first.id);
    const qsizetype before = editor->undoStack().size();
    dragSize({40}, 100ms);
    editor->selectMarkup(second.id);
    dragSize({41}, 100ms);
    EXPECT_EQ(editor->undoStack().size(), before + 2);
}

TEST_F(Inspector, TheTextFieldWritesTheEditorsTextAndTheSelectedAnnotation)
{
    editor->selectTool(MarkupTool::text);
    auto* field = control<QLineEdit>("text");
    EXPECT_EQ(field->text(), "Text");
    field->setText(QString()); // programmatic: no edit
    field->insert(QStringLiteral("Hi"));
    EXPECT_EQ(editor->text(), "Hi");
    EXPECT_FALSE(editor->canUndo());

    addText(*editor);
    EXPECT_EQ(field->text(), "Note");
    const qsizetype before = editor->undoStack().size();
    field->selectAll();
    for (const QString& key : {QStringLiteral("O"), QStringLiteral("k")}) {
        advance(200ms);
        field->insert(key);
    }
    EXPECT_EQ(editor->selectedMarkup()->text, "Ok");
    EXPECT_EQ(editor->text(), "Ok");
    EXPECT_EQ(editor->undoStack().size(), before + 1);
}

TEST_F(Inspector, FontAndBoldWriteTheStyleOfTheSelectionAndTheToolsMemory)
{
    editor->selectTool(MarkupTool::text);
    auto* font = control<QComboBox>("font");
    EXPECT_EQ(font->count(), 6);
    EXPECT_EQ(AnnotationInspectorPanel::fontNames(),
              QStringList({"System", "Helvetica", "Georgia", "Menlo", "Avenir", "Times New Roman"}));
    addText(*editor);
    font->setCurrentIndex(2);
    emit font->activated(2);
    control<QCheckBox>("bold")->click();
    const MarkupStyle style = editor->selectedMarkup()->style.value_or(MarkupStyle());
    EXPECT_EQ(style.fontName, "Georgia");
    EXPECT_FALSE(style.bold);
    EXPECT_EQ(editor->markupStyle(), style);
    EXPECT_EQ(editor->toolStyles().value(MarkupTool::text), style);
}

TEST_F(Inspector, TheAngleIsClampedAndResetAndShownOnlyWithASelection)
{
    editor->selectTool(MarkupTool::text);
    auto* angle = control<QLineEdit>("angle");
    EXPECT_FALSE(angle->isVisible());
    addText(*editor);
    EXPECT_TRUE(angle->isVisible());
    struct Case {
        QString typed;
        double stored;
    };
    for (const Case& c : {Case{"200", 180}, Case{"-720", -180}, Case{"45.5", 45.5}}) {
        angle->setText(c.typed);
        emit angle->editingFinished();
        EXPECT_DOUBLE_EQ(*editor->selectedMarkup()->rotation, c.stored) << c.typed.toStdString();
        EXPECT_EQ(angle->text(), QLocale().toString(c.stored, 'g', 6));
    }
    angle->setText("abc");
    emit angle->editingFinished();
    EXPECT_DOUBLE_EQ(*editor->selectedMarkup()->rotation, 45.5);
    control<QPushButton>("resetRotation")->click();
    EXPECT_DOUBLE_EQ(*editor->selectedMarkup()->rotation, 0);
}

TEST_F(Inspector, EditFamilyMembersWriteTheirFieldAndNothingWithoutASelection)
{
    Markup badge(MarkupTool::number, {QPointF(0.5, 0.5)}, QStringLiteral("1"), QStringLiteral("FF654F"));
    editor->addMarkup(badge);
    editor->setSelectedNumberLabel(QStringLiteral("12345"));
    EXPECT_EQ(editor->selectedMarkup()->text, "1234");
    editor->setSelectedNumberLabel(QStringLiteral("👍🏽👍🏽👍🏽👍🏽👍🏽"));
    EXPECT_EQ(editor->selectedMarkup()->text, QStringLiteral("👍🏽👍🏽👍🏽👍🏽"));
    editor->setSelectedColor(QStringLiteral("00FF00"));
    editor->setSelectedWidth(0.01);
    editor->setSelectedMagnification(3);
    const Markup edited = *editor->selectedMarkup();
    EXPECT_EQ(edited.color, "00FF00");
    EXPECT_DOUBLE_EQ(edited.width, 0.01);
    EXPECT_EQ(edited.style->magnification, 3.0);
    EXPECT_EQ(edited.style->fontName, MarkupStyle().fontName);

    editor->selectMarkup(std::nullopt);
    const auto before = editor->project().annotations;
    const qsizetype steps = editor->undoStack().size();
    editor->setSelectedColor(QStringLiteral("0000FF"));
    editor->setSelectedRotation(10);
    EXPECT_EQ(editor->project().annotations, before);
    EXPECT_EQ(editor->undoStack().size(), steps);
    // A selection whose annotation is gone changes nothing either.
    editor->selectMarkup(QUuid::createUuid());
    editor->setSelectedText(QStringLiteral("x"));
    EXPECT_EQ(editor->project().annotations, before);
    EXPECT_EQ(editor->undoStack().size(), steps);
}

} // namespace
