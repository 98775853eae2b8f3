#include "video/caption_painter.h"

#include "support/golden_image.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const QString longText = QStringLiteral(
    "Every recording tells a story, and this caption keeps going on and on so that it has to wrap "
    "across several lines before it ends, with still more words after that to fill the box");

CaptionStyle styleWith(double scale = 1, QString position = "bottom", QString color = "white", bool background = true)
{
    CaptionStyle style;
    style.scale = scale;
    style.position = std::move(position);
    style.color = std::move(color);
    style.background = background;
    return style;
}

class CaptionPainterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { GoldenImage::pinFonts(); }
};

TEST_F(CaptionPainterTest, FontSize)
{
    struct Case {
        QSizeF frame;
        double scale, expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 1, 48.6},
        {{1920, 1080}, 0.5, 34.02},
        {{1920, 1080}, 3, 97.2},
        {{200, 200}, 1, 14},
        {{1920, 1080}, std::numeric_limits<double>::quiet_NaN(), 48.6},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CaptionPainter::fontSize(styleWith(c.scale), c.frame), c.expected, 1e-9) << c.scale;
        const auto layout = CaptionPainter::layout("Hello", styleWith(c.scale), std::nullopt, c.frame);
        ASSERT_TRUE(layout);
        EXPECT_NEAR(layout->font.pointSizeF(), c.expected, 1e-9);
        EXPECT_EQ(layout->font.weight(), QFont::DemiBold);
    }
}

TEST_F(CaptionPainterTest, LongTextStaysInsideItsShareOfTheFrame)
{
    const QSizeF frame(1280, 720);
    struct Case {
        std::optional<QPointF> point;
        double widthShare;
    };
    for (const Case& c : {Case{std::nullopt, 0.84}, Case{QPointF(0.5, 0.5), 0.6}}) {
        const auto layout = CaptionPainter::layout(longText, CaptionStyle(), c.point, frame);
        ASSERT_TRUE(layout);
        EXPECT_LE(layout->box.width(), c.widthShare * frame.width() + 1e-9);
        EXPECT_GT(layout->box.width(), 0.5 * c.widthShare * frame.width()); // it wrapped, not shrank
        EXPECT_GT(layout->box.height(), 2 * layout->font.pointSizeF()); // more than one line
        EXPECT_LE(layout->box.height(), 0.7 * frame.height() + 1e-9);
    }
    // Text far too long for the frame is cut at 70 % of its height.
    const auto huge = CaptionPainter::layout(longText.repeated(20), CaptionStyle(), std::nullopt, frame);
    ASSERT_TRUE(huge);
    EXPECT_DOUBLE_EQ(huge->box.height(), 0.7 * frame.height());
}

TEST_F(CaptionPainterTest, CaptionPositionsAndColours)
{
    const QSizeF frame(1920, 1080);
    struct Case {
        const char* position;
        const char* color;
        double top;    // expected top edge, or -1
        double bottom; // expected bottom edge, or -1
        QRgb textColor;
    };
    const Case cases[] = {
        {"top", "white", 0.08 * 1080, -1, 0xFFFFFFFF},
        {"bottom", "yellow", -1, 0.92 * 1080, 0xFFFFCC00},
        {"Top", "Yellow", -1, 0.92 * 1080, 0xFFFFFFFF},
        {"sideways", "red", -1, 0.92 * 1080, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        const auto layout = CaptionPainter::layout("Hello there", styleWith(1, c.position, c.color), std::nullopt, frame);
        ASSERT_TRUE(layout);
        if (c.top >= 0) {
            EXPECT_NEAR(layout->box.top(), c.top, 1e-9) << c.position;
        }
        if (c.bottom >= 0) {
            EXPECT_NEAR(layout->box.bottom(), c.bottom, 1e-9) << c.position;
        }
        EXPECT_NEAR(layout->box.center().x(), 960, 1e-9);
        EXPECT_EQ(layout->color.rgba(), c.textColor) << c.color;
        EXPECT_EQ(layout->background, layout->box.adjusted(-12, -8, 12, 8));
    }
    const auto middle = CaptionPainter::layout("Hello", styleWith(1, "middle"), std::nullopt, frame);
    ASSERT_TRUE(middle);
    EXPECT_NEAR(middle->box.center().y(), 540, 1e-9);
}

TEST_F(CaptionPainterTest, NotesKeepClearOfTheEdges)
{
    const QSizeF frame(1280, 720);
    const auto topLeft = CaptionPainter::layout("Click Save", CaptionStyle(), QPointF(0, 0), frame);
    ASSERT_TRUE(topLeft);
    EXPECT_DOUBLE_EQ(topLeft->box.left(), 12);
    EXPECT_DOUBLE_EQ(topLeft->box.top(), 8);
    const auto bottomRight = CaptionPainter::layout("Click Save", CaptionStyle(), QPointF(1, 1), frame);
    ASSERT_TRUE(bottomRight);
    EXPECT_DOUBLE_EQ(bottomRight->box.right(), 1280 - 12);
    EXPECT_DOUBLE_EQ(bottomRight->box.bottom(), 720 - 8);
    const auto centred = CaptionPainter::layout("Click Save", CaptionStyle(), QPointF(0.25, 0.75), frame);
    ASSERT_TRUE(centred);
    EXPECT_NEAR(centred->box.center().x(), 320, 1e-9);
    EXPECT_NEAR(centred->box.center().y(), 540, 1e-9);
}

TEST_F(CaptionPainterTest, CardHoldsThePlateAndTheText)
{
    const QSizeF frame(640, 360);
    const auto layout = CaptionPainter::layout("Hello", CaptionStyle(), std::nullopt, frame);
    const auto card = CaptionPainter::render("Hello", CaptionStyle(), std::nullopt, frame);
    ASSERT_TRUE(layout && card);
    EXPECT_EQ(QRect(card->position, card->image.size()), layout->background.toAlignedRect());
    // Inside the plate's corner: black at 80 %.
    const QPoint inside = layout->background.topLeft().toPoint() - card->position + QPoint(6, 6);
    EXPECT_EQ(card->image.pixel(inside), qRgba(0, 0, 0, 204));
    int textPixels = 0;
    for (int y = 0; y < card->image.height(); ++y)
        for (int x = 0; x < card->image.width(); ++x)
            textPixels += qRed(card->image.pixel(x, y)) > 200;
    EXPECT_GT(textPixels, 20);

    // Without a background only the text is drawn: nothing dark anywhere.
    const auto bare = CaptionPainter::render("Hello", styleWith(1, "bottom", "white", false), std::nullopt, frame);
    ASSERT_TRUE(bare);
    EXPECT_EQ(QRect(bare->position, bare->image.size()), layout->box.toAlignedRect());
    int drawn = 0;
    for (int y = 0; y < bare->image.height(); ++y) {
        for (int x = 0; x < bare->image.width(); ++x) {
            const QRgb p = bare->image.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            ++drawn;
            ASSERT_EQ(qRed(p), qAlpha(p)) << x << "," << y; // premultiplied white
        }
    }
    EXPECT_GT(drawn, 20);
}

TEST_F(CaptionPainterTest, NothingForAFrameWithoutArea)
{
    for (const QSizeF frame : {QSizeF(0, 100), QSizeF(100, 0), QSizeF(-5, 10), QSizeF(0.5, 10)}) {
        EXPECT_FALSE(CaptionPainter::render("Hello", CaptionStyle(), std::nullopt, frame)) << frame.width();
        EXPECT_FALSE(CaptionPainter::render("Hello", CaptionStyle(), QPointF(0.5, 0.5), frame)) << frame.width();
    }
}

} // namespace
