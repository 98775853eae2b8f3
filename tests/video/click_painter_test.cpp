#include "video/click_painter.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

ClickEffects effects(ClickStyle style = ClickStyle::ripple, double size = 1)
{
    ClickEffects e;
    e.enabled = true;
    e.style = style;
    e.size = size;
    return e;
}

QImage grey(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0x80, 0x80, 0x80));
    return image;
}

bool changed(const QImage& image, int x, int y)
{
    return image.pixel(x, y) != qRgb(0x80, 0x80, 0x80);
}

TEST(ClickPainter, DrawsOnlyTheClicksItShould)
{
    const QImage image = grey(1000, 1000); // marker of 100 pixels: marker pixels land 1:1
    struct Case {
        const char* what;
        bool enabled;
        RecordedClick click;
        double t;
        bool drawn;
    };
    const Case cases[] = {
        {"fresh click", true, {1.0, 0.5, 0.5, 1}, 1.0, true},
        {"effects off", false, {1.0, 0.5, 0.5, 1}, 1.0, false},
        {"nearly over", true, {0.4, 0.5, 0.5, 1}, 0.9, true},
        {"age exactly one", true, {0.4, 0.5, 0.5, 1}, 1.0, false},
        {"not yet", true, {1.2, 0.5, 0.5, 1}, 1.0, false},
        {"right of the picture", true, {1.0, 1.01, 0.5, 1}, 1.0, false},
        {"below the picture", true, {1.0, 0.5, -0.01, 1}, 1.0, false},
        {"no position", true, {1.0, std::numeric_limits<double>::quiet_NaN(), 0.5, 1}, 1.0, false},
        {"time not finite", true, {1.0, 0.5, 0.5, 1}, std::numeric_limits<double>::infinity(), false},
    };
    for (const Case& c : cases) {
        ClickEffects e = effects(ClickStyle::pulse);
        e.enabled = c.enabled;
        const QImage result = ClickPainter::draw(image, {c.click}, e, c.t);
        EXPECT_EQ(result.size(), image.size()) << c.what;
        EXPECT_EQ(result != image, c.drawn) << c.what;
    }
}

TEST(ClickPainter, FreshRippleIsARingOfRadius15AroundTheClick)
{
    const QImage result = ClickPainter::draw(grey(1000, 1000), {{2.0, 0.3, 0.6, 1}}, effects(), 2.0);
    const QPoint centre(300, 600);
    EXPECT_FALSE(changed(result, centre.x(), centre.y()));
    EXPECT_FALSE(changed(result, centre.x() + 10, centre.y()));
    EXPECT_TRUE(changed(result, centre.x() + 15, centre.y()));
    EXPECT_TRUE(changed(result, centre.x(), centre.y() - 15)); // y grows downward
    EXPECT_FALSE(changed(result, centre.x() + 20, centre.y()));
}

TEST(ClickPainter, ClicksOnTheEdgesAreCentredOnTheCorners)
{
    const QImage image = grey(400, 300);
    const QImage topLeft = ClickPainter::draw(image, {{0, 0, 0, 1}}, effects(ClickStyle::pulse), 0);
    EXPECT_TRUE(changed(topLeft, 0, 0));
    EXPECT_FALSE(changed(topLeft, 399, 299));
    const QImage bottomRight = ClickPainter::draw(image, {{0, 1, 1, 1}}, effects(ClickStyle::pulse), 0);
    EXPECT_TRUE(changed(bottomRight, 399, 299));
    EXPECT_FALSE(changed(bottomRight, 0, 0));
}

TEST(ClickPainter, MarkerSize)
{
    struct Case {
        QSizeF extent;
        double size;
        double expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 1, 108},
        {{100, 100}, 1, 12},
        {{1920, 1080}, 3, 216},
        {{1920, 1080}, 0.2, 54},
        {{1920, 1080}, std::numeric_limits<double>::quiet_NaN(), 108},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ClickPainter::markerSize(c.extent, c.size), c.expected) << c.size;
    EXPECT_EQ(ClickPainter::sizeFactor(3), 2);
    EXPECT_EQ(ClickPainter::sizeFactor(0.2), 0.5);

    // The drawn disc follows the size: radius 15 of 100 is 16.2 pixels of a 108-pixel marker.
    const QImage drawn = ClickPainter::draw(grey(1920, 1080), {{0, 0.5, 0.5, 1}}, effects(ClickStyle::pulse), 0);
    EXPECT_TRUE(changed(drawn, 960 + 15, 540));
    EXPECT_FALSE(changed(drawn, 960 + 18, 540));
    const QImage doubled =
        ClickPainter::draw(grey(1920, 1080), {{0, 0.5, 0.5, 1}}, effects(ClickStyle::pulse, 2), 0);
    EXPECT_TRUE(changed(doubled, 960 + 30, 540));
    EXPECT_FALSE(changed(doubled, 960 + 35, 540));
}

int alphaAt(const QImage& marker, int x, int y)
{
    return qAlpha(marker.pixel(x, y));
}

TEST(ClickPainter, MarkerStyles)
{
    const QImage pulse = ClickPainter::markerImage(ClickStyle::pulse, "6545EE", 0);
    ASSERT_EQ(pulse.size(), QSize(100, 100));
    EXPECT_NEAR(alphaAt(pulse, 50, 50), 140, 2); // 55 %
    EXPECT_NEAR(alphaAt(pulse, 63, 50), 140, 2); // no brighter outline near the edge
    EXPECT_EQ(alphaAt(pulse, 67, 50), 0);

    const QImage ripple = ClickPainter::markerImage(ClickStyle::ripple, "6545EE", 0);
    EXPECT_EQ(alphaAt(ripple, 50, 50), 0);
    EXPECT_EQ(alphaAt(ripple, 55, 50), 0);
    EXPECT_EQ(alphaAt(ripple, 65, 50), 255);

    const QImage doubleRing = ClickPainter::markerImage(ClickStyle::doubleRing, "6545EE", 0);
    EXPECT_EQ(alphaAt(doubleRing, 50, 50), 0);
    EXPECT_EQ(alphaAt(doubleRing, 55, 50), 255); // inner ring, radius 5
    EXPECT_EQ(alphaAt(doubleRing, 60, 50), 0);
    EXPECT_EQ(alphaAt(doubleRing, 65, 50), 255);

    // Halfway: radius 37.5 at half strength.
    const QImage half = ClickPainter::markerImage(ClickStyle::ripple, "6545EE", 0.5);
    EXPECT_NEAR(alphaAt(half, 50 + 37, 50), 128, 8);
    EXPECT_EQ(alphaAt(half, 50 + 30, 50), 0);
}

TEST(ClickPainter, MarkerColour)
{
    const auto colourAt = [](const QString& hex) {
        const QImage marker =
            ClickPainter::markerImage(ClickStyle::ripple, hex, 0).convertToFormat(QImage::Format_ARGB32);
        return QColor::fromRgba(marker.pixel(65, 50)).rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(colourAt("6545EE"), 0x6545EEu);
    EXPECT_EQ(colourAt("00ff00"), 0x00FF00u);
    for (const char* unreadable : {"#6545EE", "", "blue"})
        EXPECT_EQ(colourAt(unreadable), 0xFF654Fu) << unreadable;
}

} // namespace
