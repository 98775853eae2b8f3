// The magnifier appearance controls: the edits they make of a magnifier annotation, and the
// view that shows and writes them through a plain binding.
#include "widgets/color_well_view.h"
#include "editor/magnifier_controls_view.h"
#include "editor/magnifier_edits.h"
#include "widgets/slider_value.h"

#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

Markup magnifier(QList<QPointF> points, std::optional<QRectF> detail)
{
    Markup mark(MarkupTool::magnify, std::move(points), QStringLiteral("FF654F"));
    mark.sourceRect = detail;
    return mark;
}

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-12);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-12);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-12);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-12);
}

TEST(MagnifierEdits, DetailAreaResizesAboutItsCentreInsideTheImage)
{
    struct Case {
        QRectF detail;
        bool width; // else height
        double side;
        QRectF expected;
    };
    const QList<Case> cases{
        // Centred at x 0.9: a width of 0.6 would pass the edge, so it starts at 0.4.
        {{0.85, 0.2, 0.1, 0.1}, true, 0.6, {0.4, 0.2, 0.6, 0.1}},
        {{0.4, 0.4, 0.2, 0.2}, true, 0.1, {0.45, 0.4, 0.1, 0.2}},
        {{0.0, 0.0, 0.1, 0.1}, true, 0.3, {0.0, 0.0, 0.3, 0.1}}, // held at 0
        {{0.3, 0.95, 0.1, 0.05}, false, 0.6, {0.3, 0.4, 0.1, 0.6}},
        {{0.3, 0.3, 0.1, 0.2}, false, 0.02, {0.3, 0.39, 0.1, 0.02}},
    };
    for (const Case& c : cases) {
        const Markup mark = magnifier({QPointF(0.1, 0.1), QPointF(0.3, 0.3)}, c.detail);
        const std::optional<Markup> edited =
            c.width ? MagnifierEdits::withDetailWidth(mark, c.side) : MagnifierEdits::withDetailHeight(mark, c.side);
        ASSERT_TRUE(edited);
        expectRect(*edited->sourceRect, c.expected);
        EXPECT_EQ(edited->points, mark.points);
    }
}

TEST(MagnifierEdits, WithoutADetailAreaTheSlidersShowATenthAndChangeNothing)
{
    const Markup mark = magnifier({QPointF(0.1, 0.1), QPointF(0.3, 0.3)}, std::nullopt);
    EXPECT_DOUBLE_EQ(MagnifierEdits::detailWidth(mark), 0.1);
    EXPECT_DOUBLE_EQ(MagnifierEdits::detailHeight(mark), 0.1);
    EXPECT_FALSE(MagnifierEdits::withDetailWidth(mark, 0.3));
    EXPECT_FALSE(MagnifierEdits::withDetailHeight(mark, 0.3));
}

TEST(MagnifierEdits, CircleKeepsItsFirstCornerAndProportions)
{
    struct Case {
        QList<QPointF> points;
        double size;
        QPointF second; // expected
    };
    const QList<Case> cases{
        {{{0.2, 0.2}, {0.4, 0.3}}, 0.3, {0.5, 0.35}},
        // Left of and above the first point: redrawn to the right and below.
        {{{0.5, 0.5}, {0.3, 0.4}}, 0.2, {0.7, 0.6}},
        // More than the room to the right is cut to that room.
        {{{0.8, 0.1}, {0.9, 0.2}}, 0.5, {1.0, 0.3}},
        // ...and than the room below, in proportion.
        {{{0.1, 0.8}, {0.2, 0.9}}, 0.5, {0.3, 1.0}},
        // A flat box stays flat.
        {{{0.1, 0.5}, {0.3, 0.5}}, 0.4, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        const Markup mark = magnifier(c.points, QRectF(0.1, 0.1, 0.1, 0.1));
        const std::optional<Markup> edited = MagnifierEdits::withCircleSize(mark, c.size);
        ASSERT_TRUE(edited);
        EXPECT_EQ(edited->points[0], c.points[0]);
        EXPECT_NEAR(edited->points[1].x(), c.second.x(), 1e-12) << c.size;
        EXPECT_NEAR(edited->points[1].y(), c.second.y(), 1e-12) << c.size;
    }
    // Further points stay; the size shown runs from the first to the last point.
    const Markup three = magnifier({{0.1, 0.1}, {0.2, 0.2}, {0.6, 0.1}}, std::nullopt);
    EXPECT_DOUBLE_EQ(MagnifierEdits::circleSize(three), 0.5);
    EXPECT_EQ(MagnifierEdits::withCircleSize(three, 0.3)->points[2], QPointF(0.6, 0.1));
}

TEST(MagnifierEdits, OnePointShowsSizeZeroAndIgnoresTheSlider)
{
    EXPECT_DOUBLE_EQ(MagnifierEdits::circleSize(magnifier({}, std::nullopt)), 0);
    const Markup one = magnifier({QPointF(0.4, 0.4)}, std::nullopt);
    EXPECT_DOUBLE_EQ(MagnifierEdits::circleSize(one), 0);
    EXPECT_FALSE(MagnifierEdits::withCircleSize(one, 0.3));
}

TEST(MagnifierEdits, BorderColourIsItsOwnOrTheOutlines)
{
    const Markup plain = magnifier({QPointF(0.1, 0.1), QPointF(0.2, 0.2)}, std::nullopt);
    EXPECT_EQ(MagnifierEdits::borderColor(plain), "FF654F");
    const Markup bordered = MagnifierEdits::withBorderColor(plain, QStringLiteral("00FF00"));
    MarkupStyle expected;
    expected.magnifierBorderColor = "00FF00";
    EXPECT_EQ(bordered.style, expected);
    EXPECT_EQ(bordered.color, "FF654F");
    EXPECT_EQ(MagnifierEdits::borderColor(bordered), "00FF00");
    // A style of its own keeps its other values.
    Markup styled = plain;
    styled.style = MarkupStyle();
    styled.style->magnification = 4;
    EXPECT_EQ(MagnifierEdits::withBorderColor(styled, QStringLiteral("000000")).style->magnification, 4.0);
}

TEST(MagnifierControls, ShowsAndWritesTheBoundAnnotation)
{
    Markup stored = magnifier({QPointF(0.2, 0.2), QPointF(0.4, 0.3)}, QRectF(0.5, 0.5, 0.2, 0.1));
    QList<Markup> writes;
    MagnifierControls controls({[&] { return stored; },
                                [&](const Markup& m) {
                                    stored = m;
                                    writes.append(m);
                                }});
    controls.show();
    EXPECT_EQ(controls.width(), 310);
    auto slider = [&](const char* name) { return controls.findChild<QSlider*>(QString::fromLatin1(name)); };
    const auto shown = [&](const char* name) {
        return SliderValue::value(slider(name)->value(), MagnifierControls::sliderScale);
    };
    EXPECT_DOUBLE_EQ(shown("detailWidth"), 0.2);
    EXPECT_DOUBLE_EQ(shown("detailHeight"), 0.1);
    EXPECT_DOUBLE_EQ(shown("circleSize"), 0.2);
    EXPECT_EQ(controls.findChild<ColorWellView*>("borderColor")->hex(), "FF654F");
    EXPECT_TRUE(writes.isEmpty());

    slider("detailWidth")->setValue(4000);
    expectRect(*stored.sourceRect, QRectF(0.4, 0.5, 0.4, 0.1));
    slider("circleSize")->setValue(1000);
    EXPECT_NEAR(stored.points[1].x(), 0.3, 1e-12);
    EXPECT_NEAR(stored.points[1].y(), 0.25, 1e-12);
    // The ranges.
    slider("circleSize")->setValue(0);
    EXPECT_NEAR(stored.points[1].x(), 0.28, 1e-12);
    slider("detailHeight")->setValue(100000);
    EXPECT_NEAR(stored.sourceRect->height(), 0.6, 1e-12);
    EXPECT_EQ(writes.size(), 4);

    controls.findChild<ColorWellView*>("detailColor")->pick(QColor(0, 0, 255));
    controls.findChild<ColorWellView*>("borderColor")->pick(QColor(255, 255, 0));
    EXPECT_EQ(stored.color, "0000FF");
    EXPECT_EQ(stored.style->magnifierBorderColor, "FFFF00");
    EXPECT_EQ(writes.size(), 6);

    // Without a detail area the sliders write nothing and go back to a tenth.
    stored.sourceRect.reset();
    controls.refresh();
    slider("detailWidth")->setValue(5000);
    EXPECT_EQ(writes.size(), 6);
    EXPECT_DOUBLE_EQ(shown("detailWidth"), 0.1);
    EXPECT_EQ(controls.findChild<QLabel*>("magnifierHint")->text(),
              "Drag the circle to place it. Drag the detail box to focus elsewhere. Zoom keeps the image proportions.");
}

} // namespace
