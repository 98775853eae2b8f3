// The level meter: its figure, the lit segments and their colours, and what a screen reader
// hears.
#include "capture/input_level_meter_view.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Tone = InputLevelMeter::Tone;

struct LevelCase {
    double level;
    QString text;
    QString spoken;
    int lit;
};

class LevelMeterReading : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelMeterReading, ShowsTheFigureAndLightsSegmentsFromTheLeft)
{
    const LevelCase& c = GetParam();
    const InputLevelMeter meter{c.level, QStringLiteral("Input")};
    EXPECT_EQ(meter.valueText(), c.text);
    EXPECT_EQ(meter.accessibilityValue(), c.spoken);
    int lit = 0;
    for (int i = 0; i < InputLevelMeter::segmentCount; ++i) {
        if (meter.isLit(i)) {
            EXPECT_EQ(i, lit) << "segment " << i << " lit after an unlit one";
            ++lit;
        }
    }
    EXPECT_EQ(lit, c.lit);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelMeterReading,
    testing::Values(LevelCase{0, "Silent", "Silent", 0}, LevelCase{-0.5, "Silent", "Silent", 0},
                    LevelCase{0.01, "-59 dB", "-59 decibels", 1}, LevelCase{0.5, "-30 dB", "-30 decibels", 12},
                    LevelCase{0.75, "-15 dB", "-15 decibels", 18}, LevelCase{0.76, "-14 dB", "-14 decibels", 19},
                    LevelCase{1, "0 dB", "0 decibels", 24}, LevelCase{std::nan(""), "Silent", "Silent", 0}));

TEST(LevelMeter, SegmentsAreEighteenGreenFourYellowTwoRed)
{
    QList<Tone> tones;
    for (int i = 0; i < InputLevelMeter::segmentCount; ++i)
        tones.append(InputLevelMeter::tone(i));
    EXPECT_EQ(tones.count(Tone::green), 18);
    EXPECT_EQ(tones.mid(18, 4), QList<Tone>(4, Tone::yellow));
    EXPECT_EQ(tones.mid(22), QList<Tone>(2, Tone::red));
}

class LevelMeterView : public testing::Test {
protected:
    QImage drawn(double level)
    {
        view.setLevel(level);
        return view.grab().toImage();
    }
    // The colour in the middle of one segment.
    QColor segment(const QImage& image, int index)
    {
        return image.pixelColor(view.segmentRect(index).center().toPoint());
    }

    InputLevelMeterView view{QStringLiteral("Computer audio")};

    void SetUp() override
    {
        view.resize(240, view.sizeHint().height());
        QPalette light = view.palette();
        light.setColor(QPalette::Window, Qt::white);
        light.setColor(QPalette::WindowText, Qt::black);
        view.setPalette(light);
        view.setAutoFillBackground(true);
    }
};

TEST_F(LevelMeterView, PaintsEqualSegmentsTwoPointsApartAcrossTheWidth)
{
    const QRectF first = view.segmentRect(0);
    const QRectF second = view.segmentRect(1);
    const QRectF last = view.segmentRect(23);
    EXPECT_DOUBLE_EQ(second.left() - first.right(), 2.0);
    EXPECT_DOUBLE_EQ(first.width(), last.width());
    EXPECT_DOUBLE_EQ(first.height(), 9.0);
    EXPECT_NEAR(last.right(), 240.0, 1e-9);
    EXPECT_EQ(qRound(last.bottom()), view.sizeHint().height());
}

TEST_F(LevelMeterView, LightsGreenYellowAndRedAndGreysTheRest)
{
    const QImage full = drawn(1);
    EXPECT_EQ(segment(full, 0), InputLevelMeterView::toneColor(Tone::green, false));
    EXPECT_EQ(segment(full, 17), InputLevelMeterView::toneColor(Tone::green, false));
    EXPECT_EQ(segment(full, 18), InputLevelMeterView::toneColor(Tone::yellow, false));
    EXPECT_EQ(segment(full, 21), InputLevelMeterView::toneColor(Tone::yellow, false));
    EXPECT_EQ(segment(full, 22), InputLevelMeterView::toneColor(Tone::red, false));
    EXPECT_EQ(segment(full, 23), InputLevelMeterView::toneColor(Tone::red, false));

    const QImage half = drawn(0.5);
    EXPECT_EQ(segment(half, 11), InputLevelMeterView::toneColor(Tone::green, false));
    const QColor unlit = segment(half, 12);
    EXPECT_NE(unlit, InputLevelMeterView::toneColor(Tone::green, false));
    EXPECT_GT(unlit.lightness(), 200) << "a faint grey on the white window";
    EXPECT_LT(unlit.lightness(), 255);
    EXPECT_EQ(segment(drawn(0), 0), unlit) << "silence lights nothing";
}

TEST_F(LevelMeterView, ScreenReadersHearOneElementWithTheFigure)
{
    view.setLevel(0.5);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Computer audio input level"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("-30 decibels"));
    EXPECT_EQ(element->childCount(), 0);
    view.setLevel(0);
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("Silent"));
}

} // namespace
