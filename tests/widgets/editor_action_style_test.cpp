#include "widgets/editor_action_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ChipCase {
    bool selected, dark, pressed;
    QRgb fill;
    QRgb label; // with alpha
};

QRgb rgbF(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(r, g, b, a).rgba();
}

class ChipColours : public testing::TestWithParam<ChipCase> {};

TEST_P(ChipColours, FollowSelectionSchemeAndPress)
{
    const ChipCase c = GetParam();
    const auto colors = EditorActionStyle::colors(c.selected, c.dark, c.pressed);
    EXPECT_EQ(colors.fill.rgba(), c.fill);
    EXPECT_EQ(colors.label.rgba(), c.label);
    EXPECT_EQ(colors.border.rgba(), c.dark ? rgbF(1, 1, 1, 0.3) : rgbF(0, 0, 0, 0.2));
}

const QRgb violet = rgbF(0.34, 0.25, 0.76);
INSTANTIATE_TEST_SUITE_P(Cases, ChipColours,
                         testing::Values(ChipCase{true, false, false, violet, rgbF(1, 1, 1)},
                                         ChipCase{true, false, true, violet, rgbF(1, 1, 1)},
                                         ChipCase{true, true, true, violet, rgbF(1, 1, 1)},
                                         ChipCase{false, true, true, rgbF(0.32, 0.32, 0.32), rgbF(1, 1, 1)},
                                         ChipCase{false, true, false, rgbF(0.23, 0.23, 0.23), rgbF(1, 1, 1)},
                                         ChipCase{false, false, true, rgbF(0.88, 0.88, 0.88), rgbF(0, 0, 0, 0.88)},
                                         ChipCase{false, false, false, rgbF(0.96, 0.96, 0.96), rgbF(0, 0, 0, 0.88)}));

QPalette scheme(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(236, 236, 236));
    return palette;
}

// The button as it appears over a white backdrop.
QImage rendered(QAbstractButton& button)
{
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QRgb over(QRgb colour, double opacity, QRgb backdrop)
{
    auto mix = [&](int a, int b) { return qRound(a * opacity + b * (1 - opacity)); };
    return qRgb(mix(qRed(colour), qRed(backdrop)), mix(qGreen(colour), qGreen(backdrop)),
                mix(qBlue(colour), qBlue(backdrop)));
}

void expectNear(QRgb got, QRgb want, int tolerance = 2)
{
    EXPECT_NEAR(qRed(got), qRed(want), tolerance);
    EXPECT_NEAR(qGreen(got), qGreen(want), tolerance);
    EXPECT_NEAR(qBlue(got), qBlue(want), tolerance);
}

TEST(EditorActionStyle, ChipIsTheLabelPaddedAndFilledEdgeToEdge)
{
    QPushButton button("Save");
    EditorActionStyle::attach(&button, true);
    const QImage image = rendered(button);
    const QFontMetrics metrics(button.font());
    const QSize label = metrics.size(Qt::TextShowMnemonic, "Save");
    EXPECT_EQ(image.width(), label.width() + 20);
    EXPECT_EQ(image.height(), label.height() + 12);
    // Fill just inside the border, near the left edge's middle; label ink only inside the padding.
    expectNear(image.pixel(2, image.height() / 2), violet);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool padding = x >= 2 && x < 9 && y > 8 && y < image.height() - 8;
            if (padding)
                expectNear(image.pixel(x, y), violet, 3);
        }
    int white = 0;
    for (int y = 6; y < image.height() - 6; ++y)
        for (int x = 10; x < image.width() - 10; ++x)
            white += qGray(image.pixel(x, y)) > 200;
    EXPECT_GT(white, 10); // the white label
    // The continuous corner leaves the very corner pixel to the backdrop.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(EditorActionStyle, DisabledChipsFadeToFortyFivePercent)
{
    for (bool selected : {true, false}) {
        QPushButton button("Apply");
        button.setPalette(scheme(false));
        EditorActionStyle::attach(&button, selected);
        button.setEnabled(false);
        const QImage image = rendered(button);
        const QRgb fill = EditorActionStyle::colors(selected, false, false).fill.rgb();
        expectNear(image.pixel(3, image.height() / 2), over(fill, 0.45, qRgb(255, 255, 255)));
    }
}

TEST(EditorActionStyle, PressingChangesOnlyUnselectedChips)
{
    struct Case {
        bool selected, dark;
        QRgb idle, pressed;
    };
    for (const Case& c :
         {Case{false, false, rgbF(0.96, 0.96, 0.96), rgbF(0.88, 0.88, 0.88)},
          Case{false, true, rgbF(0.23, 0.23, 0.23), rgbF(0.32, 0.32, 0.32)}, Case{true, true, violet, violet}}) {
        QPushButton button("Pen");
        button.setPalette(scheme(c.dark));
        EditorActionStyle::attach(&button, c.selected);
        expectNear(rendered(button).pixel(3, button.sizeHint().height() / 2), c.idle);
        button.setDown(true);
        expectNear(rendered(button).pixel(3, button.sizeHint().height() / 2), c.pressed);
        button.setDown(false);
        expectNear(rendered(button).pixel(3, button.sizeHint().height() / 2), c.idle);
    }
}

TEST(EditorActionStyle, ARowStylesItsButtonsUnlessOneCarriesItsOwn)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* current = new QToolButton;
    current->setText("Arrow");
    EditorActionStyle::attach(current, true);
    auto* other = new QToolButton;
    other->setText("Text");
    auto* third = new QPushButton("Crop");
    layout->addWidget(current);
    layout->addWidget(other);
    layout->addWidget(third);
    EditorActionStyle::attachToRow(&row);

    for (QAbstractButton* button : {static_cast<QAbstractButton*>(current), static_cast<QAbstractButton*>(other),
                                    static_cast<QAbstractButton*>(third)}) {
        auto* style = qobject_cast<EditorActionStyle*>(button->style());
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->selected(), button == current);
        const QImage image = rendered(*button);
        const QRgb fill = EditorActionStyle::colors(button == current, false, false).fill.rgb();
        expectNear(image.pixel(3, image.height() / 2), fill);
    }
}

TEST(EditorActionStyle, AppearanceChangeRepaintsWithTheOtherScheme)
{
    QPushButton button("Copy");
    EditorActionStyle::attach(&button, false);
    button.setPalette(scheme(false));
    const QImage light = rendered(button);
    button.setPalette(scheme(true));
    const QImage dark = rendered(button);
    expectNear(light.pixel(3, light.height() / 2), rgbF(0.96, 0.96, 0.96));
    expectNear(dark.pixel(3, dark.height() / 2), rgbF(0.23, 0.23, 0.23));
    // Border: black at 0.2 over the light fill's edge, white at 0.3 in the dark scheme.
    EXPECT_LT(qGray(light.pixel(0, light.height() / 2)), 230);
    EXPECT_GT(qGray(dark.pixel(0, dark.height() / 2)), qGray(rgbF(0.23, 0.23, 0.23)));
}

TEST(EditorActionStyle, ContinuousCornersStayInsideTheRectangle)
{
    const QRectF rect(0, 0, 80, 30);
    const QPainterPath path = EditorActionStyle::chipPath(rect);
    EXPECT_EQ(path.boundingRect(), rect);
    EXPECT_FALSE(path.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(path.contains(QPointF(40, 15)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 15)));
    // The corner starts easing 1.52866 radii before the corner point.
    EXPECT_TRUE(path.contains(QPointF(11.5, 0.2)));
    EXPECT_FALSE(path.contains(QPointF(4.0, 0.3)));
    // On a chip lower than the corners need, the radius shrinks and the sides stay straight.
    const QPainterPath small = EditorActionStyle::chipPath(QRectF(0, 0, 60, 10));
    EXPECT_EQ(small.boundingRect(), QRectF(0, 0, 60, 10));
    EXPECT_TRUE(small.contains(QPointF(0.3, 5)));
}

} // namespace
