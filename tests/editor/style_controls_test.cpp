// The outline and fill controls and the drop shadow controls over a plain style binding that
// records every write, as any host would see them.
#include "widgets/color_well_view.h"
#include "editor/markup_style_controls_view.h"
#include "widgets/popover_panel.h"
#include "editor/shadow_toolbar_controls_view.h"
#include "widgets/slider_value.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

namespace {

// A style held by the test; every write is kept.
struct StyleHost {
    MarkupStyle stored;
    QList<MarkupStyle> writes;
    ValueBinding<MarkupStyle> binding()
    {
        return {[this] { return stored; },
                [this](const MarkupStyle& s) {
                    stored = s;
                    writes.append(s);
                }};
    }
};

template <typename T>
T* child(const QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(MarkupStyleControls, ShapesKeepSomethingVisible)
{
    StyleHost host;
    host.stored.fill = true;
    host.stored.outline = false;
    MarkupStyleControls controls(MarkupTool::rectangle, host.binding());
    controls.show();
    auto* outline = child<QCheckBox>(controls, "outline");
    auto* fill = child<QCheckBox>(controls, "fill");
    EXPECT_EQ(fill->text(), "Fill");
    EXPECT_TRUE(outline->isEnabled());
    EXPECT_FALSE(child<ColorWellView>(controls, "outlineColor")->isVisible());

    QTest::mouseClick(fill, Qt::LeftButton);
    ASSERT_EQ(host.writes.size(), 2); // the user's, then the outline
    EXPECT_FALSE(host.writes[0].fill);
    EXPECT_FALSE(host.writes[0].outline);
    EXPECT_TRUE(host.stored.outline);
    EXPECT_TRUE(outline->isChecked());
    EXPECT_FALSE(outline->isEnabled());
    EXPECT_EQ(outline->toolTip(), "Enable Fill before turning off the outline, so the shape stays visible.");

    // Fill back on writes once; the outline can go off again.
    QTest::mouseClick(fill, Qt::LeftButton);
    EXPECT_EQ(host.writes.size(), 3);
    EXPECT_TRUE(outline->isEnabled());
    QTest::mouseClick(outline, Qt::LeftButton);
    EXPECT_FALSE(host.stored.outline);
    EXPECT_EQ(host.writes.size(), 4);

    // A style read with the fill off and the outline off gets its outline back.
    host.stored.fill = false;
    controls.refresh();
    EXPECT_TRUE(host.stored.outline);
    EXPECT_EQ(host.writes.size(), 5);
    // Showing it again writes nothing more.
    controls.refresh();
    EXPECT_EQ(host.writes.size(), 5);
}

TEST(MarkupStyleControls, TextHasItsOwnOutlineAndABackground)
{
    StyleHost host;
    host.stored.fill = true;
    host.stored.outline = false;
    MarkupStyleControls controls(MarkupTool::text, host.binding());
    controls.show();
    auto* outline = child<QCheckBox>(controls, "outline");
    auto* fill = child<QCheckBox>(controls, "fill");
    auto* outlineColor = child<ColorWellView>(controls, "outlineColor");
    auto* fillColor = child<ColorWellView>(controls, "fillColor");
    EXPECT_EQ(fill->text(), "Background");
    EXPECT_TRUE(outlineColor->isVisible());
    EXPECT_EQ(outlineColor->swatch()->toolTip(), "Text outline color");
    EXPECT_EQ(fillColor->swatch()->toolTip(), "Background color");
    EXPECT_EQ(outlineColor->hex(), "20242D");

    QTest::mouseClick(fill, Qt::LeftButton);
    EXPECT_EQ(host.writes.size(), 1);
    EXPECT_FALSE(host.stored.outline); // nothing forced for text
    EXPECT_FALSE(host.stored.textOutline);
    EXPECT_TRUE(outline->isEnabled());
    QTest::mouseClick(outline, Qt::LeftButton);
    EXPECT_TRUE(host.stored.textOutline);
    EXPECT_FALSE(host.stored.outline);

    outlineColor->pick(QColor(255, 255, 255));
    fillColor->pick(QColor::fromRgbF(0.5, 0, 1));
    EXPECT_EQ(host.stored.outlineColor, "FFFFFF");
    EXPECT_EQ(host.stored.fillColor, "7F00FF");

    // The same controls for a shape: the tooltips and the rule follow the tool.
    controls.setTool(MarkupTool::ellipse);
    EXPECT_EQ(fill->text(), "Fill");
    EXPECT_EQ(fillColor->swatch()->toolTip(), "Fill color");
    EXPECT_FALSE(outlineColor->isVisible());
}

class ShadowControls : public testing::Test {
protected:
    void SetUp() override
    {
        controls = std::make_unique<ShadowToolbarControls>(host.binding());
        controls->show();
    }
    void open()
    {
        QTest::mouseClick(controls->settingsButton(), Qt::LeftButton);
        ASSERT_NE(controls->settingsPanel(), nullptr);
        panel = controls->settingsPanel();
    }
    QString opacityText() const { return child<QLabel>(*panel, "shadowOpacityText")->text(); }
    double shown(const char* slider) const
    {
        return SliderValue::value(child<QSlider>(*panel, slider)->value(), ShadowToolbarControls::sliderScale);
    }

    StyleHost host;
    std::unique_ptr<ShadowToolbarControls> controls;
    PopoverPanel* panel = nullptr;
};

TEST_F(ShadowControls, TheButtonTogglesThePanelWhichStartsClosed)
{
    auto* button = controls->settingsButton();
    EXPECT_EQ(button->toolTip(), "Shadow color, opacity, blur and offset");
    EXPECT_EQ(button->accessibleName(), "Shadow settings");
    EXPECT_FALSE(controls->showingSettings());
    open();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->width(), 270);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controls->showingSettings());
    // Dismissed by the platform (Escape) clears the flag too.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(controls->showingSettings());
    // Escape closes it wherever the keyboard is.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    QTest::keyClick(controls.get(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controls->showingSettings());
    EXPECT_TRUE(host.writes.isEmpty());
}

TEST_F(ShadowControls, AbsentValuesShowTheDefaultsAndStayAbsentUntilEdited)
{
    open();
    EXPECT_EQ(opacityText(), "Opacity · 45%");
    EXPECT_DOUBLE_EQ(shown("shadowOpacity"), 0.45);
    EXPECT_DOUBLE_EQ(shown("shadowBlur"), 0.006);
    EXPECT_DOUBLE_EQ(shown("shadowOffsetX"), 0.003);
    EXPECT_DOUBLE_EQ(shown("shadowOffsetY"), 0.003);
    EXPECT_EQ(child<ColorWellView>(*panel, "shadowColor")->hex(), "000000");
    EXPECT_TRUE(host.writes.isEmpty());
    EXPECT_EQ(host.stored, MarkupStyle());

    // Each slider makes its own value present, over its whole range.
    struct Case {
        const char* slider;
        std::optional<double> MarkupStyle::*field;
        double low, high;
    };
    for (const Case& c : {Case{"shadowOpacity", &MarkupStyle::shadowOpacity, 0, 1},
                          Case{"shadowBlur", &MarkupStyle::shadowBlur, 0, 0.03},
                          Case{"shadowOffsetX", &MarkupStyle::shadowOffsetX, -0.03, 0.03},
                          Case{"shadowOffsetY", &MarkupStyle::shadowOffsetY, -0.03, 0.03}}) {
        auto* slider = child<QSlider>(*panel, c.slider);
        slider->setValue(slider->minimum());
        EXPECT_DOUBLE_EQ(*(host.stored.*c.field), c.low) << c.slider;
        slider->setValue(slider->maximum());
        EXPECT_DOUBLE_EQ(*(host.stored.*c.field), c.high) << c.slider;
    }
    EXPECT_EQ(host.writes.size(), 8);
    EXPECT_FALSE(host.stored.shadowColor.has_value());
}

TEST_F(ShadowControls, ResetKeepsTheShadowOnWithTheDefaultLook)
{
    host.stored.shadow = true;
    host.stored.shadowColor = "FF0000";
    host.stored.shadowOpacity = 0.8;
    host.stored.shadowBlur = 0.01;
    host.stored.shadowOffsetX = -0.02;
    host.stored.shadowOffsetY = 0.02;
    open();
    EXPECT_TRUE(child<QCheckBox>(*panel, "shadowEnabled")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*controls, "dropShadow")->isChecked());
    QTest::mouseClick(child<QPushButton>(*panel, "resetShadow"), Qt::LeftButton);
    // One write per value, in order, each leaving the next ones as they were.
    ASSERT_EQ(host.writes.size(), 5);
    EXPECT_FALSE(host.writes[0].shadowColor);
    EXPECT_TRUE(host.writes[0].shadowOpacity);
    EXPECT_FALSE(host.writes[3].shadowOffsetX);
    EXPECT_TRUE(host.writes[3].shadowOffsetY);
    MarkupStyle expected;
    expected.shadow = true;
    EXPECT_EQ(host.stored, expected);
}

TEST_F(ShadowControls, TogglesAndColourWriteTheWholeStyle)
{
    host.stored.fill = true;
    QTest::mouseClick(child<QCheckBox>(*controls, "dropShadow"), Qt::LeftButton);
    EXPECT_TRUE(host.stored.shadow);
    EXPECT_TRUE(host.stored.fill);
    open();
    EXPECT_TRUE(child<QCheckBox>(*panel, "shadowEnabled")->isChecked());
    // On the box itself: a checkbox as wide as the panel reacts only there and on its title.
    auto* enabled = child<QCheckBox>(*panel, "shadowEnabled");
    QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(6, enabled->height() / 2));
    EXPECT_FALSE(host.stored.shadow);
    child<ColorWellView>(*panel, "shadowColor")->pick(QColor::fromRgbF(0.5, 0, 1));
    EXPECT_EQ(host.stored.shadowColor, "7F00FF");
    EXPECT_EQ(host.writes.size(), 3);
    // The colour chooser the panel opens counts as inside: pressing in it keeps the panel, and
    // Escape there closes the chooser first.
    auto* well = child<ColorWellView>(*panel, "shadowColor");
    QTest::mouseClick(well->findChild<QToolButton*>(), Qt::LeftButton);
    QColorDialog* chooser = well->chooser();
    ASSERT_NE(chooser, nullptr);
    QTest::mouseClick(chooser, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(panel->isVisible());
    QTest::keyClick(chooser, Qt::Key_Escape);
    EXPECT_EQ(well->chooser(), nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(controls->showingSettings());
    // A press outside the panel closes it.
    QTest::mouseClick(child<QCheckBox>(*controls, "dropShadow"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controls->showingSettings());
}

TEST_F(ShadowControls, OpacityTextTruncatesAndSurvivesDamagedValues)
{
    open();
    struct Case {
        double opacity;
        QString text;
    };
    const QList<Case> cases{
        {0.29, "Opacity · 28%"},
        {0.999, "Opacity · 99%"},
        {1, "Opacity · 100%"},
        {0, "Opacity · 0%"},
        {-0.019, "Opacity · -1%"},
        {std::numeric_limits<double>::quiet_NaN(), "Opacity · –%"},
        {std::numeric_limits<double>::infinity(), "Opacity · –%"},
        {-1e300, "Opacity · –%"},
    };
    for (const Case& c : cases) {
        host.stored.shadowOpacity = c.opacity;
        controls->refresh();
        EXPECT_EQ(opacityText(), c.text) << c.opacity;
    }
    EXPECT_TRUE(host.writes.isEmpty());
}

} // namespace
