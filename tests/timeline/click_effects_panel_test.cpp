// The click effects panel over the video editor's binding (an absent value reads as the
// default, a write stores the whole value): which rows show, when the host hears of a
// finished edit, and how the size reads.
#include "timeline/click_effects_binding.h"
#include "timeline/click_effects_panel.h"

#include "inspector_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

class ClickEffectsPanel : public testing::Test {
protected:
    std::unique_ptr<ClickEffectsControls> make()
    {
        auto controls = std::make_unique<ClickEffectsControls>(clickEffectsBinding(host.binding()),
                                                               [this] { host.calls << QStringLiteral("changed"); });
        controls->resize(320, controls->sizeHint().height());
        controls->show();
        return controls;
    }
    static QComboBox* picker(ClickEffectsControls& controls, const char* name)
    {
        for (auto* box : controls.findChildren<QComboBox*>())
            if (box->accessibleName() == QLatin1String(name))
                return box;
        ADD_FAILURE() << name;
        return nullptr;
    }
    // Picks an entry as the user does: `activated` follows only a user's choice.
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static QLabel* percent(ClickEffectsControls& controls)
    {
        for (auto* label : controls.findChildren<QLabel*>())
            if (label->text().endsWith(u'%'))
                return label;
        ADD_FAILURE() << "no percentage";
        return nullptr;
    }
    ClickEffects stored() const { return host.project.edits.clickEffects.value_or(ClickEffects()); }

    InspectorHost host;
};

TEST_F(ClickEffectsPanel, OffShowsTheToggleAloneAndTurningItOnIsOneEdit)
{
    ASSERT_FALSE(host.project.edits.clickEffects.has_value());
    auto controls = make();
    auto* toggle = controls->findChild<QCheckBox*>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Show mouse clicks");
    EXPECT_FALSE(toggle->isChecked());
    for (QComboBox* box : controls->findChildren<QComboBox*>())
        EXPECT_FALSE(box->isVisible()) << qPrintable(box->accessibleName());
    EXPECT_FALSE(controls->findChild<QSlider*>()->isVisible());
    EXPECT_EQ(host.writes, 0) << "showing writes nothing";
    EXPECT_TRUE(host.calls.isEmpty()) << "showing is no edit";

    const QPoint box(6, toggle->height() / 2);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, box);
    ASSERT_TRUE(host.project.edits.clickEffects.has_value()) << "the whole value is stored";
    EXPECT_EQ(*host.project.edits.clickEffects, (ClickEffects{true, ClickStyle::ripple, "6545EE", 1.0}));
    EXPECT_EQ(host.changes(), 1);
    EXPECT_TRUE(picker(*controls, "Appearance")->isVisible());
    EXPECT_TRUE(picker(*controls, "Color")->isVisible());
    EXPECT_TRUE(controls->findChild<QSlider*>()->isVisible());
    EXPECT_EQ(percent(*controls)->text(), "100%");

    QTest::mouseClick(toggle, Qt::LeftButton, {}, box);
    EXPECT_FALSE(stored().enabled);
    EXPECT_EQ(host.changes(), 2);
    EXPECT_FALSE(picker(*controls, "Color")->isVisible());
}

TEST_F(ClickEffectsPanel, PickersCallOnlyWhenTheValueMoves)
{
    host.project.edits.clickEffects = ClickEffects{true, ClickStyle::ripple, "123456", 1.0};
    auto controls = make();
    QComboBox* colors = picker(*controls, "Color");
    QComboBox* styles = picker(*controls, "Appearance");
    QStringList labels, titles;
    for (int i = 0; i < colors->count(); ++i)
        labels << colors->itemText(i);
    for (int i = 0; i < styles->count(); ++i)
        titles << styles->itemText(i);
    EXPECT_EQ(labels, (QStringList{"Purple", "Coral", "Yellow", "White"}));
    EXPECT_EQ(titles, (QStringList{"Ripple", "Pulse", "Double ring"}));
    EXPECT_EQ(colors->currentIndex(), -1) << "a colour outside the table selects no entry";
    EXPECT_EQ(stored().color, "123456") << "and stays as stored";
    EXPECT_EQ(host.writes, 0);

    const struct {
        const char* picker;
        int index;
        ClickEffects after;
        int changes;
    } steps[] = {
        {"Color", 1, {true, ClickStyle::ripple, "FF654F", 1.0}, 1},
        {"Color", 1, {true, ClickStyle::ripple, "FF654F", 1.0}, 1}, // already chosen
        {"Color", 2, {true, ClickStyle::ripple, "FFCC32", 1.0}, 2},
        {"Appearance", 2, {true, ClickStyle::doubleRing, "FFCC32", 1.0}, 3},
        {"Appearance", 2, {true, ClickStyle::doubleRing, "FFCC32", 1.0}, 3},
        {"Appearance", 1, {true, ClickStyle::pulse, "FFCC32", 1.0}, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.picker << " " << step.index);
        choose(picker(*controls, step.picker), step.index);
        EXPECT_EQ(stored(), step.after);
        EXPECT_EQ(host.changes(), step.changes);
    }
}

TEST_F(ClickEffectsPanel, TheSizeFollowsADragLiveAndTheReleaseEndsTheEdit)
{
    host.project.edits.clickEffects = ClickEffects{true, ClickStyle::ripple, "6545EE", 1.0};
    auto controls = make();
    QSlider* slider = controls->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->accessibleName(), "Click effect size");
    QLabel* figure = percent(*controls);
    EXPECT_EQ(figure->text(), "100%");
    QStringList seen;
    QObject::connect(slider, &QSlider::valueChanged, figure, [&] { seen << figure->text(); });

    dragSlider(slider, 175, [&] {
        EXPECT_EQ(host.changes(), 0) << "no finished edit while the handle is held";
        EXPECT_EQ(figure->text(), QStringLiteral("%1%").arg(slider->value()));
        EXPECT_DOUBLE_EQ(stored().size, slider->value() / 100.0);
    });
    EXPECT_EQ(host.changes(), 1);
    EXPECT_GE(seen.size(), 2) << "the figure followed the drag";
    EXPECT_NEAR(stored().size, 1.75, 0.011);
    EXPECT_EQ(figure->text(), QStringLiteral("%1%").arg(slider->value()));
}

TEST_F(ClickEffectsPanel, EachKeyboardStepIsAFinishedEdit)
{
    host.project.edits.clickEffects = ClickEffects{true, ClickStyle::ripple, "6545EE", 1.0};
    auto controls = make();
    QSlider* slider = controls->findChild<QSlider*>();
    slider->setFocus();
    const struct {
        Qt::Key key;
        double size;
        int changes;
    } steps[] = {
        {Qt::Key_Right, 1.01, 1}, {Qt::Key_Left, 1.0, 2},   {Qt::Key_PageUp, 1.07, 3},
        {Qt::Key_PageDown, 1.0, 4}, {Qt::Key_End, 2.0, 5}, {Qt::Key_Right, 2.0, 5}, // at the end: nothing moves
        {Qt::Key_Home, 0.5, 6},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(slider, step.key);
        EXPECT_DOUBLE_EQ(stored().size, step.size);
        EXPECT_EQ(host.changes(), step.changes);
        EXPECT_EQ(percent(*controls)->text(), QStringLiteral("%1%").arg(int(std::lround(step.size * 100))));
    }
}

TEST_F(ClickEffectsPanel, AHostsOwnWriteOfAChoiceIsReportedOnceAndASizeOutOfRangeStays)
{
    host.project.edits.clickEffects = ClickEffects{true, ClickStyle::ripple, "6545EE", 3.5};
    auto controls = make();
    EXPECT_EQ(percent(*controls)->text(), "350%");
    EXPECT_EQ(controls->findChild<QSlider*>()->value(), 200) << "the slider stops at its end";
    EXPECT_EQ(stored().size, 3.5) << "until the slider is moved";
    EXPECT_EQ(host.writes, 0);

    // The host restores an earlier state (an undo): a choice that moved is one call.
    const struct {
        ClickEffects restored;
        int changes;
    } cases[] = {
        {{true, ClickStyle::pulse, "6545EE", 3.5}, 1},
        {{true, ClickStyle::pulse, "6545EE", 1.2}, 1}, // the size alone finishes nothing
        {{true, ClickStyle::pulse, "FFFFFF", 1.2}, 2},
        {{false, ClickStyle::pulse, "FFFFFF", 1.2}, 3},
        {{false, ClickStyle::pulse, "FFFFFF", 1.2}, 3},
    };
    for (const auto& c : cases) {
        host.project.edits.clickEffects = c.restored;
        controls->refresh();
        controls->refresh();
        EXPECT_EQ(host.changes(), c.changes);
    }
}

TEST(ClickEffectsPercentage, TruncatesTowardZero)
{
    const struct {
        double size;
        const char* text;
    } cases[] = {
        {0.999, "99%"}, {2.0, "200%"}, {0.5, "50%"}, {1.5, "150%"}, {1.75, "175%"}, {0.29, "28%"},
        {std::nan(""), ""}, {std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClickEffectsControls::percentage(c.size), c.text) << c.size;
}

} // namespace
