// The pixel analysis on small synthetic screenshots whose working bitmaps can be worked out
// by hand.
#include "recognition/simplify_detection.h"

#include "recognition/rendered_text.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QColor red(255, 0, 0);
const QColor purple(0x81, 0x72, 0xDC);

void fill(QImage& image, const QRect& area, QColor color)
{
    QPainter painter(&image);
    painter.fillRect(area, color);
}

// A white picture with one pure red square.
QImage withIcon(int w, int h, const QRect& icon)
{
    QImage image = canvas(w, h);
    fill(image, icon, red);
    return image;
}

// A rectangle of whole working pixels in a w x h working bitmap.
QRectF cells(int x, int y, int width, int height, int w, int h)
{
    return QRectF(double(x) / w, double(y) / h, double(width) / w, double(height) / h);
}

void expectRects(const QList<QRectF>& found, const QList<QRectF>& expected)
{
    ASSERT_EQ(found.size(), expected.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(found[i].y(), expected[i].y(), 1e-9) << i;
        EXPECT_NEAR(found[i].width(), expected[i].width(), 1e-9) << i;
        EXPECT_NEAR(found[i].height(), expected[i].height(), 1e-9) << i;
    }
}

TEST(SimplifyObjects, tinyOrEmptyPicturesGiveNothing)
{
    EXPECT_TRUE(SimplifyDetection::objectRects(canvas(1, 1, red), {}).isEmpty());
    EXPECT_TRUE(SimplifyDetection::objectRects(QImage(), {}).isEmpty());
    EXPECT_TRUE(SimplifyDetection::objectRects(canvas(640, 480), {}).isEmpty());
}

TEST(SimplifyObjects, foregroundEverywhereIsNeitherPanelNorGraphicInALargeBitmap)
{
    EXPECT_TRUE(SimplifyDetection::objectRects(canvas(600, 400, red), {}).isEmpty());
    // In a small bitmap the whole picture is one graphic.
    expectRects(SimplifyDetection::objectRects(canvas(10, 10, red), {}), {QRectF(0, 0, 1, 1)});
}

// A pure red 12 x 12 icon takes the white column to its left and the row above it, and
// grows two pixels on every side: 17 x 17 working pixels.
TEST(SimplifyObjects, smallIconIsAGraphicInALargeBitmapAndAPanelInASmallOne)
{
    expectRects(SimplifyDetection::objectRects(withIcon(600, 400, {100, 100, 12, 12}), {}),
                {cells(97, 97, 17, 17, 600, 400)});
    expectRects(SimplifyDetection::objectRects(withIcon(200, 150, {100, 100, 12, 12}), {}),
                {cells(97, 97, 17, 17, 200, 150)});
}

TEST(SimplifyObjects, largePictureIsAnalysedAtSixHundredPixelsOnItsLongerSide)
{
    // 12 x 12 at (200, 100) once shrunk.
    expectRects(SimplifyDetection::objectRects(withIcon(3000, 1500, {1000, 500, 60, 60}), {}),
                {cells(197, 97, 17, 17, 600, 300)});
    expectRects(SimplifyDetection::objectRects(withIcon(600, 600, {300, 300, 12, 12}), {}),
                {cells(297, 297, 17, 17, 600, 600)});
}

TEST(SimplifyObjects, veryWidePictureShrinksToOneRowAndFindsNothing)
{
    QImage strip = canvas(10000, 10);
    for (int x = 0; x < 10000; x += 1000)
        fill(strip, {x, 0, 500, 10}, red);
    EXPECT_TRUE(SimplifyDetection::objectRects(strip, {}).isEmpty());
}

TEST(SimplifyObjects, darkTextInsideATextRegionMakesNoForeground)
{
    QImage page = canvas(600, 400);
    {
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(200, 200), QStringLiteral("Go"));
    }
    const QRectF region = cells(190, 180, 60, 30, 600, 400);
    EXPECT_TRUE(SimplifyDetection::objectRects(page, {region}).isEmpty());
    EXPECT_FALSE(SimplifyDetection::objectRects(page, {}).isEmpty());
}

// The icon's box is 97..113 across; a text region over 4 of its 17 columns covers more than
// a fifth of it, over 3 columns less.
TEST(SimplifyObjects, graphicMostlyUnderATextRegionIsDropped)
{
    const QImage page = withIcon(600, 400, {100, 100, 12, 12});
    const QRectF fourColumns = cells(110, 0, 10, 400, 600, 400);
    const QRectF threeColumns = cells(111, 0, 10, 400, 600, 400);
    EXPECT_TRUE(SimplifyDetection::objectRects(page, {fourColumns}).isEmpty());
    expectRects(SimplifyDetection::objectRects(page, {threeColumns}), {cells(97, 97, 17, 17, 600, 400)});
}

// A thick coloured frame is a panel; a card and an icon inside it are left out.
TEST(SimplifyObjects, panelsAndGraphicsInsideAPanelAreDropped)
{
    QImage page = canvas(600, 400);
    fill(page, {50, 50, 300, 250}, purple);
    fill(page, {62, 62, 276, 226}, Qt::white);
    fill(page, {100, 100, 150, 60}, purple); // a card inside the frame
    fill(page, {300, 250, 12, 12}, red);     // an icon inside the frame
    fill(page, {450, 300, 12, 12}, red);     // an icon outside
    expectRects(SimplifyDetection::objectRects(page, {}),
                {cells(47, 47, 305, 255, 600, 400), cells(447, 297, 17, 17, 600, 400)});
}

// Three cards of a 2 x 2 grid are found as panels; the fourth, dark grey, only has edges,
// and grid completion adds it. A nearly white fourth cell is not added.
TEST(SimplifyObjects, gridCompletionAddsTheMissingDarkCard)
{
    auto grid = [](QColor fourth, bool third) {
        QImage page = canvas(600, 600);
        fill(page, {60, 60, 180, 180}, red);
        fill(page, {300, 60, 180, 180}, red);
        if (third)
            fill(page, {60, 300, 180, 180}, red);
        fill(page, {300, 300, 180, 180}, fourth);
        return page;
    };
    const QRectF first = cells(57, 57, 185, 185, 600, 600);
    const QRectF second = cells(297, 57, 185, 185, 600, 600);
    const QRectF third = cells(57, 297, 185, 185, 600, 600);
    const QRectF added = cells(297, 297, 185, 185, 600, 600);
    expectRects(SimplifyDetection::objectRects(grid(QColor(90, 90, 90), true), {}), {first, second, third, added});
    expectRects(SimplifyDetection::objectRects(grid(QColor(250, 250, 250), true), {}), {first, second, third});
    expectRects(SimplifyDetection::objectRects(grid(QColor(90, 90, 90), false), {}), {first, second});
}

TEST(SimplifyObjects, distinctLinesKeepsValuesApartFromTheKeptOnes)
{
    using V = QList<double>;
    EXPECT_EQ(SimplifyDetection::distinctLines({0.5, 0.1, 0.12, 0.52, 0.9}), (V{0.1, 0.5, 0.9}));
    EXPECT_EQ(SimplifyDetection::distinctLines({0.10, 0.12, 0.14}), (V{0.10, 0.14}));
    EXPECT_EQ(SimplifyDetection::distinctLines({}), V{});
    EXPECT_EQ(SimplifyDetection::distinctLines({0.3, 0.3}), V{0.3});
}

} // namespace
