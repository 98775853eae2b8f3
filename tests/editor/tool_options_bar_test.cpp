// The tool options bar over a real editor state: which controls show for each tool and
// selection, what they show, and where their edits go (the editor's defaults, the selected
// annotation, the remembered style per tool, one undo step per burst of edits).
#include "editor/annotation_inspector_panel.h"
#include "widgets/color_well_view.h"
#include "editor/magnifier_controls_view.h"
#include "editor/markup_style_controls_view.h"
#include "widgets/popover_panel.h"
#include "editor/shadow_toolbar_controls_view.h"
#include "editor/tool_options_bar_view.h"
#include "editor_state_fixture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

class ToolOptions : public EditorStateFixture {
protected:
    void SetUp() override
    {
        editor = make();
        bar = std::make_unique<ToolOptionsBar>(*editor);
        bar->show();
    }
    template <typename T>
    T* control(const QString& name) const
    {
        T* found = bar->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    bool shown(const QString& name) const { return control<QWidget>(name)->isVisible(); }
    Markup add(MarkupTool tool, QList<QPointF> points = {QPointF(0.2, 0.2), QPointF(0.4, 0.4)})
    {
        Markup mark(tool, std::move(points), QStringLiteral("1"), QStringLiteral("FF654F"));
        editor->addMarkup(mark);
        return *editor->selectedMarkup();
    }
    ColorWellView* colorWell() const { return control<ColorWellView>("color"); }

    std::unique_ptr<ScreenshotEditor> editor;
    std::unique_ptr<ToolOptionsBar> bar;
};

TEST_F(ToolOptions, EachToolShowsItsControls)
{
    struct Case {
        MarkupTool tool;
        QString colorTitle;
        bool weight, shadow, style, number, zoom, simplify;
    };
    const QList<Case> cases{
        {MarkupTool::arrow, "Color", true, true, false, false, false, false},
        {MarkupTool::rectangle, "Outline color", true, true, true, false, false, false},
        {MarkupTool::ellipse, "Outline color", true, true, true, false, false, false},
        {MarkupTool::pen, "Color", true, true, false, false, false, false},
        {MarkupTool::highlight, "Color", true, false, false, false, false, false},
        {MarkupTool::text, "Color", false, true, true, false, false, false},
        {MarkupTool::number, "Color", true, true, false, true, false, false},
        {MarkupTool::magnify, "Color", true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.rawValue().toStdString());
        editor->selectTool(c.tool);
        EXPECT_EQ(colorWell()->title(), c.colorTitle);
        EXPECT_TRUE(colorWell()->isVisible());
        EXPECT_EQ(shown("weight"), c.weight);
        EXPECT_EQ(shown("shadowControls"), c.shadow);
        EXPECT_EQ(shown("styleControls"), c.style);
        EXPECT_EQ(shown("marker"), c.number);
        EXPECT_EQ(shown("zoom"), c.zoom);
        EXPECT_EQ(shown("simplifyScreenshot"), c.simplify);
    }
    // Simplify opens its review at once; the bar shows once it is closed again.
    editor->selectTool(MarkupTool::simplify);
    editor->closeSimplify();
    EXPECT_TRUE(shown("simplifyScreenshot"));
    EXPECT_TRUE(shown("background"));
    EXPECT_FALSE(shown("weight") && shown("zoom"));
}

TEST_F(ToolOptions, TheSelectedAnnotationsToolDecidesUnderAnotherTool)
{
    editor->selectTool(MarkupTool::ellipse);
    const Markup ellipse = add(MarkupTool::ellipse);
    editor->selectTool(MarkupTool::arrow);
    EXPECT_EQ(colorWell()->title(), "Color");
    EXPECT_FALSE(shown("styleControls"));
    editor->enterSelectMode();
    editor->selectMarkup(ellipse.id);
    EXPECT_EQ(colorWell()->title(), "Outline color");
    EXPECT_TRUE(shown("styleControls"));
    EXPECT_EQ(bar->styleControls().tool(), MarkupTool::ellipse);
}

TEST_F(ToolOptions, ColourStoresTruncatedHexInTheDefaultAndTheSelection)
{
    // Nothing selected: only the default for the next annotation.
    colorWell()->pick(QColor::fromRgbF(0.5, 0, 1));
    EXPECT_EQ(editor->color(), "7F00FF");
    EXPECT_EQ(colorWell()->hex(), "7F00FF");
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->dirty());

    const Markup arrow = add(MarkupTool::arrow);
    EXPECT_EQ(colorWell()->hex(), "FF654F"); // the selection's own
    advance(1s);
    colorWell()->pick(QColor::fromRgbF(0.999, 0.5, 0.25));
    EXPECT_EQ(editor->selectedMarkup()->color, "FE7F3F");
    EXPECT_EQ(editor->color(), "FE7F3F");

    // An extended-range colour is clamped to the six digits a record can hold.
    colorWell()->pick(QColor::fromRgbF(1.5f, -0.25f, 0.5f));
    EXPECT_EQ(editor->selectedMarkup()->color, "FF007F");
    // A colour that gives nothing writes nothing.
    const qsizetype steps = editor->undoStack().size();
    colorWell()->pick(QColor());
    EXPECT_EQ(editor->selectedMarkup()->color, "FF007F");
    EXPECT_EQ(editor->undoStack().size(), steps);
}

TEST_F(ToolOptions, TheColourChooserWritesLiveAndCancelPutsTheColourBack)
{
    const Markup arrow = add(MarkupTool::arrow);
    QTest::mouseClick(colorWell()->swatch(), Qt::LeftButton);
    QColorDialog* chooser = colorWell()->chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(chooser->currentColor(), QColor(0xFF, 0x65, 0x4F));
    const qsizetype before = editor->undoStack().size();
    for (const QColor& colour : {QColor(10, 20, 30), QColor(40, 50, 60)}) {
        advance(100ms);
        chooser->setCurrentColor(colour);
    }
    EXPECT_EQ(editor->selectedMarkup()->color, "28323C");
    EXPECT_EQ(editor->undoStack().size(), before + 1);
    chooser->reject();
    EXPECT_EQ(editor->selectedMarkup()->color, "FF654F");
    EXPECT_EQ(editor->color(), "FF654F");
}

TEST_F(ToolOptions, WeightWritesTheDefaultAndTheSelectionInOneStepPerDrag)
{
    auto* weight = control<QSlider>("weight");
    weight->setValue(100); // 0.01
    EXPECT_DOUBLE_EQ(editor->width(), 0.01);
    EXPECT_FALSE(editor->canUndo());

    const Markup arrow = add(MarkupTool::arrow);
    EXPECT_EQ(weight->value(), 60); // the selection's own width
    const qsizetype before = editor->undoStack().size();
    advance(1s);
    for (int position = 90; position >= 40; position -= 10) {
        weight->setValue(position);
        advance(300ms);
    }
    EXPECT_DOUBLE_EQ(editor->selectedMarkup()->width, 0.004);
    EXPECT_DOUBLE_EQ(editor->width(), 0.004);
    EXPECT_EQ(editor->undoStack().size(), before + 1);
    // The range ends at 0.002 and 0.015.
    weight->setValue(0);
    EXPECT_DOUBLE_EQ(editor->selectedMarkup()->width, 0.002);
    weight->setValue(1000);
    EXPECT_DOUBLE_EQ(editor->selectedMarkup()->width, 0.015);
}

TEST_F(ToolOptions, StyleEditsFollowTheSelectModeRule)
{
    editor->selectTool(MarkupTool::rectangle);
    auto* fill = control<QCheckBox>("fill");
    QTest::mouseClick(fill, Qt::LeftButton);
    // Drawing mode, nothing selected: the default and the tool's memory.
    EXPECT_TRUE(editor->markupStyle().fill);
    EXPECT_TRUE(editor->toolStyles().value(MarkupTool::rectangle).fill);

    const Markup rectangle = add(MarkupTool::rectangle);
    EXPECT_FALSE(editor->selectedMarkup()->style.value_or(MarkupStyle()).fill); // drawn here without the style
    // Drawing mode with a selection: the selection and the default.
    QTest::mouseClick(control<QCheckBox>("dropShadow"), Qt::LeftButton);
    EXPECT_TRUE(editor->selectedMarkup()->style->shadow);
    EXPECT_TRUE(editor->markupStyle().shadow);

    // Select mode with an ellipse selected while the rectangle tool is current: the
    // ellipse and the ellipse's memory change, the default style does not.
    const Markup ellipse = add(MarkupTool::ellipse);
    editor->enterSelectMode();
    editor->selectMarkup(ellipse.id);
    const MarkupStyle defaults = editor->markupStyle();
    QTest::mouseClick(fill, Qt::LeftButton);
    EXPECT_TRUE(editor->selectedMarkup()->style->fill);
    EXPECT_TRUE(editor->toolStyles().value(MarkupTool::ellipse).fill);
    EXPECT_EQ(editor->markupStyle(), defaults);
}

TEST_F(ToolOptions, TurningTheFillOffTurnsTheOutlineBackOnInOneStep)
{
    editor->selectTool(MarkupTool::rectangle);
    Markup boxed(MarkupTool::rectangle, {QPointF(0.1, 0.1), QPointF(0.3, 0.3)}, QStringLiteral("FF654F"));
    MarkupStyle filled;
    filled.fill = true;
    filled.outline = false;
    boxed.style = filled;
    editor->addMarkup(boxed);
    auto* outline = control<QCheckBox>("outline");
    auto* fill = control<QCheckBox>("fill");
    EXPECT_TRUE(outline->isEnabled());
    EXPECT_FALSE(outline->isChecked());

    advance(1s);
    const qsizetype before = editor->undoStack().size();
    QTest::mouseClick(fill, Qt::LeftButton);
    const MarkupStyle style = *editor->selectedMarkup()->style;
    EXPECT_FALSE(style.fill);
    EXPECT_TRUE(style.outline);
    EXPECT_EQ(editor->undoStack().size(), before + 1);
    EXPECT_FALSE(outline->isEnabled());
    EXPECT_EQ(outline->toolTip(), "Enable Fill before turning off the outline, so the shape stays visible.");
}

TEST_F(ToolOptions, SelectingAShapeWritesNothing)
{
    editor->selectTool(MarkupTool::rectangle);
    Markup filled(MarkupTool::rectangle, {QPointF(0.1, 0.1), QPointF(0.3, 0.3)}, QStringLiteral("FF654F"));
    filled.style = MarkupStyle();
    filled.style->fill = true;
    editor->addMarkup(filled);
    const Markup plain = add(MarkupTool::rectangle); // fill off, outline on
    editor->enterSelectMode();
    editor->selectMarkup(filled.id);
    const qsizetype steps = editor->undoStack().size();
    editor->selectMarkup(plain.id); // the fill shown goes off
    editor->selectMarkup(filled.id);
    EXPECT_EQ(editor->undoStack().size(), steps);
    EXPECT_EQ(editor->project().annotations.constLast(), plain);

    // A damaged shape with neither is given its outline back once shown.
    Markup invisible = plain;
    invisible.id = QUuid::createUuid();
    invisible.style = MarkupStyle();
    invisible.style->outline = false;
    editor->addMarkup(invisible);
    EXPECT_TRUE(editor->selectedMarkup()->style->outline);
}

TEST_F(ToolOptions, MarkerAndNumber)
{
    editor->selectTool(MarkupTool::number);
    auto* marker = control<QComboBox>("marker");
    QStringList titles;
    for (int i = 0; i < marker->count(); ++i)
        titles << marker->itemText(i);
    EXPECT_EQ(titles, QStringList({"Circle", "Square", "Diamond", "Bubble"}));
    EXPECT_EQ(marker->currentText(), "Circle");
    // The number field is absent with nothing selected, even with the number tool.
    EXPECT_FALSE(shown("number"));

    marker->setCurrentIndex(3);
    emit marker->activated(3);
    EXPECT_EQ(editor->markupStyle().markerShape, "bubble");
    EXPECT_FALSE(editor->canUndo());

    const Markup badge = add(MarkupTool::number, {QPointF(0.5, 0.5)});
    EXPECT_TRUE(shown("number"));
    auto* number = control<QLineEdit>("number");
    EXPECT_EQ(number->text(), "1");
    EXPECT_EQ(marker->currentText(), "Circle"); // the badge has no style of its own
    number->selectAll();
    QTest::keyClicks(number, "12345");
    EXPECT_EQ(editor->selectedMarkup()->text, "1234");
    EXPECT_EQ(number->text(), "1234");
    EXPECT_EQ(editor->text(), "Text"); // not the default for text annotations
    marker->setCurrentIndex(2);
    emit marker->activated(2);
    EXPECT_EQ(editor->selectedMarkup()->style->markerShape, "diamond");
}

TEST_F(ToolOptions, ZoomShowsTheSelectionsOwnTheDefaultOrTwo)
{
    editor->selectTool(MarkupTool::magnify);
    auto* zoom = control<QSlider>("zoom");
    auto* value = control<QLabel>("zoomValue");
    EXPECT_EQ(value->text(), "2.0×");
    EXPECT_EQ(zoom->value(), 200);

    const Markup lens = add(MarkupTool::magnify);
    EXPECT_EQ(value->text(), "2.0×"); // no magnification of its own, none by default
    zoom->setValue(350);
    EXPECT_EQ(editor->selectedMarkup()->style->magnification, 3.5);
    EXPECT_EQ(editor->markupStyle().magnification, 3.5);
    EXPECT_EQ(value->text(), "3.5×");

    // A magnifier without its own zoom shows the editor's default.
    Markup plain = lens;
    plain.id = QUuid::createUuid();
    plain.style.reset();
    editor->addMarkup(plain);
    EXPECT_EQ(value->text(), "3.5×");
    // The range runs from 1.25 to 6; the default follows even in select mode.
    editor->enterSelectMode();
    editor->selectMarkup(plain.id);
    zoom->setValue(0);
    EXPECT_EQ(editor->selectedMarkup()->style->magnification, 1.25);
    EXPECT_EQ(editor->markupStyle().magnification, 1.25);
    EXPECT_EQ(value->text(), "1.2×"); // as printf rounds the exact 1.25
}

TEST_F(ToolOptions, AppearanceIsOfferedOnlyForASelectedMagnifier)
{
    editor->selectTool(MarkupTool::magnify);
    auto* appearance = control<QPushButton>("magnifierAppearance");
    EXPECT_TRUE(appearance->isVisible());
    EXPECT_FALSE(appearance->isEnabled());

    add(MarkupTool::arrow); // the arrow tool's controls now
    EXPECT_FALSE(shown("magnifierAppearance"));
    editor->enterSelectMode();
    editor->selectTool(MarkupTool::magnify);
    const Markup arrow = add(MarkupTool::arrow);
    editor->enterSelectMode();
    editor->selectMarkup(arrow.id);
    EXPECT_FALSE(appearance->isVisible());

    const Markup lens = add(MarkupTool::magnify);
    EXPECT_TRUE(appearance->isEnabled());
    QTest::mouseClick(appearance, Qt::LeftButton);
    EXPECT_TRUE(editor->showingMagnifierSettings());
    PopoverPanel* panel = bar->magnifierPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    auto* controls = panel->findChild<MagnifierControls*>();
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->isVisible());

    // Edits go through the coalesced update into the selected magnifier.
    const qsizetype before = editor->undoStack().size();
    advance(1s);
    panel->findChild<QSlider*>("circleSize")->setValue(3000);
    EXPECT_NEAR(editor->selectedMarkup()->points[1].x(), 0.5, 1e-9);
    EXPECT_EQ(editor->undoStack().size(), before + 1);

    // Escape closes the panel and clears the flag; another tool closes it as well.
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(editor->showingMagnifierSettings());
    QTest::mouseClick(appearance, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    editor->selectTool(MarkupTool::arrow);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(editor->showingMagnifierSettings());
}

TEST_F(ToolOptions, SimplifyButtonAndBackground)
{
    editor->selectTool(MarkupTool::simplify);
    editor->closeSimplify();
    auto* simplify = control<QPushButton>("simplifyScreenshot");
    // The first detection started with the tool; its reader has not answered yet.
    EXPECT_EQ(simplify->isEnabled(), !editor->recognizingText());

    auto* background = control<ColorWellView>("background");
    EXPECT_EQ(background->title(), "Background");
    EXPECT_EQ(background->hex(), "FFFFFF");
    background->pick(QColor(0x20, 0x24, 0x2D));
    EXPECT_EQ(editor->markupStyle().fillColor, "20242D");
    EXPECT_EQ(editor->toolStyles().value(MarkupTool::simplify).fillColor, "20242D");
}

TEST_F(ToolOptions, RefreshesDuringADragLeaveTheSliderAloneAndWriteNothing)
{
    const Markup arrow = add(MarkupTool::arrow);
    auto* weight = control<QSlider>("weight");
    weight->setSliderDown(true);
    weight->setValue(120);
    // Other changes of state arrive while the slider is held.
    editor->zoomIn();
    editor->setShowingMagnifierSettings(false);
    EXPECT_TRUE(weight->isSliderDown());
    EXPECT_EQ(weight->value(), 120);
    weight->setSliderDown(false);

    // Showing another selection writes nothing into it.
    const Markup other = add(MarkupTool::arrow);
    const auto annotations = editor->project().annotations;
    const qsizetype steps = editor->undoStack().size();
    editor->selectMarkup(arrow.id);
    editor->selectMarkup(other.id);
    EXPECT_EQ(editor->project().annotations, annotations);
    EXPECT_EQ(editor->undoStack().size(), steps);
}

TEST_F(ToolOptions, OpenPanelsGoWithTheBarThoughTheyBelongToItsWindow)
{
    QWidget window;
    auto* inWindow = new ToolOptionsBar(*editor, &window);
    window.show();
    editor->selectTool(MarkupTool::magnify);
    add(MarkupTool::magnify);
    QTest::mouseClick(inWindow->findChild<QPushButton*>("magnifierAppearance"), Qt::LeftButton);
    editor->selectTool(MarkupTool::arrow);
    QTest::mouseClick(inWindow->shadowControls().settingsButton(), Qt::LeftButton);
    const QPointer<PopoverPanel> magnifier = inWindow->magnifierPanel();
    const QPointer<PopoverPanel> shadow = inWindow->shadowControls().settingsPanel();
    ASSERT_TRUE(magnifier && shadow);
    EXPECT_EQ(shadow->parentWidget(), &window);
    EXPECT_TRUE(shadow->isVisible());

    delete inWindow;
    EXPECT_FALSE(magnifier);
    EXPECT_FALSE(shadow);
    // The editor lives on and changes as before.
    editor->selectTool(MarkupTool::magnify);
    EXPECT_FALSE(editor->showingMagnifierSettings());
}

TEST_F(ToolOptions, TheOptionsStripLeavesTheBarOutForRedactionAndBlur)
{
    AnnotationInspectorPanel strip(*editor);
    strip.show();
    ToolOptionsBar& inStrip = strip.optionsBar();
    for (const MarkupTool tool : MarkupTool::allCases()) {
        editor->selectTool(tool);
        if (tool == MarkupTool::simplify)
            editor->closeSimplify();
        const bool expected = tool != MarkupTool::redact && tool != MarkupTool::blur;
        EXPECT_EQ(inStrip.isVisible(), expected) << tool.rawValue().toStdString();
    }
    // The text row sits above the bar.
    editor->selectTool(MarkupTool::text);
    EXPECT_LT(strip.findChild<QLineEdit*>("text")->mapTo(&strip, QPoint()).y(), inStrip.mapTo(&strip, QPoint()).y());
}

} // namespace
