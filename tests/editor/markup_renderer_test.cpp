#include "model/kelv_error.h"
#include "rendering/gaussian_blur.h"
#include "rendering/markup_renderer.h"
#include "rendering/png_bands.h"
#include "scenes.h"
#include "support/golden_image.h"

#include <QColorSpace>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Scenes::mark;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

class MarkupRendererTest : public testing::Test {
protected:
    void SetUp() override { GoldenImage::pinFonts(); }
};

QImage white(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Columns of non-white pixels in one row.
int inkRun(const QImage& image, int y, int fromX, int toX)
{
    int count = 0;
    for (int x = fromX; x < toX; ++x)
        count += image.pixel(x, y) != qRgb(255, 255, 255);
    return count;
}

bool samePixels(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(MarkupRendererTest, FlattensAtThePixelSizeOfTheBitmap)
{
    QImage source = white(2880, 1800);
    source.setDevicePixelRatio(2); // 1440 x 900 points
    const QImage result = MarkupRenderer::render(source, {mark(MarkupTool::arrow, {{0.1, 0.1}, {0.2, 0.2}})});
    EXPECT_EQ(result.size(), QSize(2880, 1800));
    EXPECT_EQ(result.devicePixelRatio(), 1.0);
}

TEST_F(MarkupRendererTest, StrokeIsAFractionOfTheWidthButAtLeastTwo)
{
    struct Case {
        int imageWidth;
        double width;
        double stroke;
    };
    for (const Case& c : {Case{2880, 0.006, 17.28}, Case{2880, 0.0005, 2}, Case{1000, 0.0005, 2}, Case{1000, 0.01, 10}}) {
        // A badge's size is nine strokes (at least 28), so bounds show the stroke exactly.
        const QRectF r(0, 0, c.imageWidth, 100);
        const QRectF badge = MarkupRenderer::bounds(mark(MarkupTool::number, {{0.5, 0.5}}, "000000", c.width), r);
        EXPECT_DOUBLE_EQ(badge.width(), std::max(9 * c.stroke, 28.0)) << c.imageWidth << " " << c.width;
    }
    // And on the picture: a vertical rectangle side 10 pixels wide, centred on its edge.
    const QImage drawn = MarkupRenderer::render(white(1000, 200),
                                                {mark(MarkupTool::rectangle, {{0.2, 0.2}, {0.6, 0.8}}, "000000", 0.01)});
    EXPECT_NEAR(inkRun(drawn, 100, 150, 250), 10, 1);
    const QImage thin = MarkupRenderer::render(white(1000, 200),
                                               {mark(MarkupTool::rectangle, {{0.2, 0.2}, {0.6, 0.8}}, "000000", 0.0005)});
    EXPECT_NEAR(inkRun(thin, 100, 150, 250), 2, 1);
}

TEST_F(MarkupRendererTest, CropsToTheNormalizedRectangleOnlyWhenLargeEnough)
{
    struct Case {
        QRectF crop;
        QSize size;
        QPoint origin; // where the result's top-left pixel comes from
    };
    const QImage source = Scenes::coordinates(1000, 800);
    for (const Case& c : {Case{QRectF(0.1, 0.2, 0.5, 0.5), QSize(500, 400), QPoint(100, 160)},
                          Case{QRectF(0.1, 0.2, 0.005, 0.5), QSize(1000, 800), QPoint(0, 0)},
                          Case{QRectF(0.1, 0.2, 0.5, 0.01), QSize(1000, 800), QPoint(0, 0)},
                          Case{QRectF(0.5, 0.5, 0.02, 0.02), QSize(20, 16), QPoint(500, 400)},
                          Case{QRectF(0, 0, 1, 1), QSize(1000, 800), QPoint(0, 0)}}) {
        const QImage result = MarkupRenderer::render(source, {}, c.crop);
        ASSERT_EQ(result.size(), c.size) << c.crop.x() << "," << c.crop.width();
        for (QPoint p : {QPoint(0, 0), QPoint(c.size.width() - 1, c.size.height() - 1), QPoint(7, 3)})
            EXPECT_EQ(result.pixel(p), source.pixel(p + c.origin));
    }
}

TEST_F(MarkupRendererTest, WithoutCropOrAnnotationsThePictureIsUnchanged)
{
    const QImage source = Scenes::coordinates(300, 200);
    EXPECT_TRUE(samePixels(MarkupRenderer::render(source, {}), source));
    EXPECT_TRUE(samePixels(MarkupRenderer::blurred(source, {mark(MarkupTool::arrow, {{0, 0}, {1, 1}})}), source));
}

Markup blurMark(QPointF a, QPointF b, std::optional<double> radius)
{
    Markup m = mark(MarkupTool::blur, {a, b});
    m.blurRadius = radius;
    return m;
}

TEST_F(MarkupRendererTest, BlurRadiusIsThreeByDefaultAndAtMostEighty)
{
    const QImage source = Scenes::backdrop(240, 160);
    const QRect region(24, 32, 120, 64); // (0.1, 0.2) to (0.6, 0.6)
    struct Case {
        std::optional<double> radius;
        double applied; // 0: untouched
    };
    for (const Case& c : {Case{std::nullopt, 3}, Case{10, 10}, Case{200, 80}, Case{nan, 80}, Case{0, 0}, Case{-4, 0}}) {
        const QImage result = MarkupRenderer::render(source, {blurMark({0.1, 0.2}, {0.6, 0.6}, c.radius)});
        const QImage expected =
            c.applied > 0 ? GaussianBlur::blurredRegion(source, region, c.applied) : source.copy(region);
        EXPECT_TRUE(samePixels(result.copy(region), expected)) << c.applied;
        // Outside the region nothing moves.
        EXPECT_EQ(result.pixel(200, 150), source.pixel(200, 150));
    }
}

TEST_F(MarkupRendererTest, BlurRegionsWithoutAreaOrOutsideThePictureAreSkipped)
{
    const QImage source = Scenes::backdrop(240, 160);
    for (const Markup& m : {blurMark({0.1, 0.5}, {0.7, 0.5}, 10), blurMark({0.3, 0.1}, {0.3, 0.9}, 10),
                            blurMark({1.2, 0.1}, {1.5, 0.9}, 10), mark(MarkupTool::blur, {})})
        EXPECT_TRUE(samePixels(MarkupRenderer::render(source, {m}), source));
}

TEST_F(MarkupRendererTest, OverlappingBlursAreEachCutFromTheUnblurredPicture)
{
    const QImage source = Scenes::backdrop(240, 160);
    const QImage result =
        MarkupRenderer::render(source, {blurMark({0.1, 0.2}, {0.5, 0.6}, 6), blurMark({0.3, 0.4}, {0.7, 0.8}, 2)});
    const QRect first(24, 32, 96, 64), second(72, 64, 96, 64);
    const QImage later = GaussianBlur::blurredRegion(source, second, 2);
    EXPECT_TRUE(samePixels(result.copy(second), later)); // covers the earlier piece, not blurred twice
    const QRect firstOnly(24, 32, 48, 32);
    EXPECT_TRUE(samePixels(result.copy(firstOnly), GaussianBlur::blurredRegion(source, first, 6).copy(0, 0, 48, 32)));
}

TEST_F(MarkupRendererTest, OnlyShapesTextsAndBadgesCastShadows)
{
    const QImage source = Scenes::backdrop(240, 160);
    struct Case {
        MarkupTool tool;
        bool casts;
    };
    for (const Case& c :
         {Case{MarkupTool::text, true}, Case{MarkupTool::rectangle, true}, Case{MarkupTool::ellipse, true},
          Case{MarkupTool::arrow, true}, Case{MarkupTool::pen, true}, Case{MarkupTool::number, true},
          Case{MarkupTool::highlight, false}, Case{MarkupTool::redact, false}, Case{MarkupTool::blur, false},
          Case{MarkupTool::magnify, false}, Case{MarkupTool::simplify, false}}) {
        Markup plain = mark(c.tool, {{0.2, 0.3}, {0.5, 0.6}}, "1F6FEB", 0.01);
        plain.text = "7";
        plain.sourceRect = QRectF(0.7, 0.7, 0.1, 0.1);
        Markup shaded = plain;
        MarkupStyle style;
        style.shadow = true;
        style.shadowOffsetX = 0.02;
        style.shadowOffsetY = 0.02;
        shaded.style = style;
        const bool differs =
            !samePixels(MarkupRenderer::render(source, {plain}), MarkupRenderer::render(source, {shaded}));
        EXPECT_EQ(differs, c.casts) << qPrintable(c.tool.rawValue());
    }
}

TEST_F(MarkupRendererTest, ShadowFallsRightAndDownInItsColour)
{
    Markup box = mark(MarkupTool::rectangle, {{0.3, 0.3}, {0.5, 0.5}}, "000000", 0.01);
    MarkupStyle style;
    style.fill = true;
    style.fillColor = "000000";
    style.shadow = true;
    style.shadowColor = "FF0000";
    style.shadowOpacity = 3; // clamped to fully opaque
    style.shadowBlur = 0;
    style.shadowOffsetX = 0.05;
    style.shadowOffsetY = -0.05; // up
    box.style = style;
    const QImage result = MarkupRenderer::render(white(200, 200), {box});
    // Box spans 60..100; shadow moved by (10, -10).
    EXPECT_EQ(result.pixel(107, 65), qRgb(255, 0, 0));
    EXPECT_EQ(result.pixel(107, 105), qRgb(255, 255, 255));
    EXPECT_EQ(result.pixel(80, 80), qRgb(0, 0, 0));
}

TEST_F(MarkupRendererTest, RectangleFillAndOutlineRules)
{
    struct Case {
        bool fill, outline;
        QRgb centre, edge;
    };
    const QRgb red = qRgb(0xE5, 0x32, 0x2D), yellow = qRgb(0xFF, 0xD3, 0x3D), paper = qRgb(255, 255, 255);
    for (MarkupTool tool : {MarkupTool::rectangle, MarkupTool::ellipse})
        for (const Case& c : {Case{false, true, paper, red}, Case{false, false, paper, red},
                              Case{true, false, yellow, yellow}, Case{true, true, yellow, red}}) {
            Markup m = mark(tool, {{0.2, 0.2}, {0.8, 0.8}}, "E5322D", 0.02);
            MarkupStyle style;
            style.fill = c.fill;
            style.outline = c.outline;
            style.fillColor = "FFD33D";
            m.style = style;
            const QImage result = MarkupRenderer::render(white(200, 200), {m});
            EXPECT_EQ(result.pixel(100, 100), c.centre);
            EXPECT_EQ(result.pixel(100, 41), c.edge) << c.fill << c.outline; // middle of the top side
        }
}

TEST_F(MarkupRendererTest, NumberBadgeSizeAndCentredLabel)
{
    struct Case {
        double stroke;
        double diameter;
    };
    const QRectF r(0, 0, 1000, 600);
    for (const Case& c : {Case{2, 28}, Case{5, 45}, Case{1, 28}}) {
        const Markup badge = mark(MarkupTool::number, {{0.5, 0.5}}, "000000", c.stroke / 1000);
        EXPECT_DOUBLE_EQ(MarkupRenderer::bounds(badge, r).width(), c.diameter);
        EXPECT_EQ(MarkupRenderer::bounds(badge, r).center(), QPointF(500, 300));
    }
    Markup badge = mark(MarkupTool::number, {{0.5, 0.5}}, "000000", 0.01);
    badge.text = "8";
    const QImage result = MarkupRenderer::render(white(400, 400), {badge});
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if (qGray(result.pixel(x, y)) > 128 && QPointF(x - 200, y - 200).manhattanLength() < 30)
                sx += x, sy += y, ++n;
    ASSERT_GT(n, 20);
    EXPECT_NEAR(sx / n, 200, 2);
    EXPECT_NEAR(sy / n, 200, 3);
}

TEST_F(MarkupRendererTest, MarkerShapes)
{
    const QRectF q(0, 0, 100, 100);
    struct Case {
        const char* shape;
        QPointF inside;
        QPointF outside;
    };
    for (const Case& c :
         {Case{"circle", {50, 50}, {3, 3}}, Case{"square", {3, 50}, {0.5, 0.5}}, Case{"diamond", {50, 5}, {20, 20}},
          Case{"bubble", {15, 110}, {60, 110}}, Case{"star", {50, 50}, {3, 3}}}) {
        const QPainterPath path = MarkupRenderer::markerPath(c.shape, q);
        EXPECT_TRUE(path.contains(c.inside)) << c.shape;
        EXPECT_FALSE(path.contains(c.outside)) << c.shape;
    }
}

TEST_F(MarkupRendererTest, TextBoxWidthFromThePointsOrTheText)
{
    const QRectF r(0, 0, 1000, 500);
    Markup text = mark(MarkupTool::text, {{0.1, 0.1}, {0.104, 0.4}}, "000000");
    text.text = "Hello there";
    const QFont font = MarkupRenderer::textFont(text, r);
    const double natural = QFontMetricsF(font).horizontalAdvance(text.text);
    const QRectF narrow = MarkupRenderer::textLayout(text, r);
    EXPECT_NEAR(narrow.width(), std::max(natural + 4, 24.0), 0.5);
    EXPECT_EQ(narrow.topLeft(), QPointF(100, 50));
    EXPECT_NEAR(narrow.height(), std::max(std::ceil(QFontMetricsF(font).lineSpacing()) + 4, 1.3 * font.pixelSize()), 1);

    text.text = "I";
    EXPECT_EQ(MarkupRenderer::textLayout(text, r).width(), 24); // at least 24

    text.points = {{0.3, 0.1}, {0.1, 0.12}};
    text.text = "A sentence long enough to wrap at two hundred pixels";
    const QRectF wide = MarkupRenderer::textLayout(text, r);
    EXPECT_NEAR(wide.width(), 200, 1e-9);
    EXPECT_EQ(wide.left(), 100);
    EXPECT_GT(wide.height(), 2 * QFontMetricsF(font).height()); // wrapped
}

TEST_F(MarkupRendererTest, TextFontSizeAndFamily)
{
    const QRectF r(0, 0, 1000, 500);
    struct Case {
        std::optional<double> fontSize;
        double width;
        int pixels;
    };
    for (const Case& c :
         {Case{0.03, 0.006, 30}, Case{std::nullopt, 0.006, 24}, Case{std::nullopt, 0.001, 14}, Case{0.001, 0.006, 8}}) {
        Markup text = mark(MarkupTool::text, {{0, 0}}, "000000", c.width);
        text.fontSize = c.fontSize;
        EXPECT_EQ(MarkupRenderer::textFont(text, r).pixelSize(), c.pixels);
    }
    Markup text = mark(MarkupTool::text, {{0, 0}}, "000000");
    EXPECT_EQ(MarkupRenderer::textFont(text, r).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(MarkupRenderer::textFont(text, r).weight(), QFont::DemiBold);
    MarkupStyle style;
    style.fontName = "DejaVu Serif";
    text.style = style;
    EXPECT_EQ(MarkupRenderer::textFont(text, r).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(MarkupRenderer::textFont(text, r).weight(), QFont::Bold);
    style.fontName = "No Such Face";
    text.style = style;
    EXPECT_EQ(MarkupRenderer::textFont(text, r).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(MarkupRenderer::textFont(text, r).weight(), QFont::DemiBold);
    style.bold = false;
    text.style = style;
    EXPECT_EQ(MarkupRenderer::textFont(text, r).weight(), QFont::Normal);
}

TEST_F(MarkupRendererTest, MagnifierRegionKeepsTheLensAspectInsideTheImage)
{
    struct Case {
        QRectF source;
        QSizeF lens;
        double magnification;
        QRectF expected;
    };
    const QSizeF image(1000, 1000);
    for (const Case& c : {
             // A lens twice the detail shows it at exactly the magnification.
             Case{QRectF(0.4, 0.4, 0.1, 0.1), QSizeF(200, 200), 2, QRectF(0.4, 0.4, 0.1, 0.1)},
             // Other lens shapes sample a region of their own aspect around the whole detail.
             Case{QRectF(0.4, 0.4, 0.1, 0.1), QSizeF(200, 100), 2, QRectF(0.35, 0.4, 0.2, 0.1)},
             Case{QRectF(0.4, 0.4, 0.1, 0.1), QSizeF(100, 200), 2, QRectF(0.4, 0.35, 0.1, 0.2)},
             // Pushed back inside at the edges.
             Case{QRectF(0.95, 0.0, 0.1, 0.1), QSizeF(200, 200), 2, QRectF(0.9, 0.0, 0.1, 0.1)},
             // Larger than the picture: shrunk to fit, keeping the aspect.
             Case{QRectF(0.2, 0.2, 0.6, 0.6), QSizeF(300, 150), 1.25, QRectF(0, 0.25, 1, 0.5)},
         }) {
        const QRectF g = MarkupRenderer::magnifierRect(c.source, c.lens, image, c.magnification);
        EXPECT_NEAR(g.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(g.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(g.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(g.height(), c.expected.height(), 1e-9);
    }
}

Markup lens(std::optional<double> magnification)
{
    Markup m = mark(MarkupTool::magnify, {{0.5, 0.1}, {0.9, 0.6}});
    m.sourceRect = QRectF(0.1, 0.3, 0.15, 0.15);
    if (magnification) {
        MarkupStyle style;
        style.magnification = magnification;
        m.style = style;
    }
    return m;
}

TEST_F(MarkupRendererTest, MagnificationIsClampedBetweenOneAndAQuarterAndSix)
{
    const QImage source = Scenes::backdrop(240, 160);
    auto drawn = [&](std::optional<double> m) { return MarkupRenderer::render(source, {lens(m)}); };
    EXPECT_TRUE(samePixels(drawn(10), drawn(6)));
    EXPECT_TRUE(samePixels(drawn(1.0), drawn(1.25)));
    EXPECT_TRUE(samePixels(drawn(std::nullopt), drawn(2)));
    EXPECT_FALSE(samePixels(drawn(5), drawn(6)));
}

TEST_F(MarkupRendererTest, LensShowsOtherAnnotationsButNeverAnotherLens)
{
    const QImage source = white(400, 400);
    Markup under = mark(MarkupTool::redact, {{0.12, 0.12}, {0.18, 0.18}});
    Markup big = mark(MarkupTool::magnify, {{0.5, 0.5}, {0.9, 0.9}}, "000000", 0.002);
    big.sourceRect = QRectF(0.05, 0.05, 0.2, 0.2);
    big.style = MarkupStyle();
    big.style->magnifierBorderColor = "00FF00";
    Markup other = mark(MarkupTool::magnify, {{0.06, 0.2}, {0.12, 0.24}}, "0000FF", 0.005); // inside big's region
    other.sourceRect = QRectF(0.6, 0.1, 0.05, 0.05);
    Markup above = mark(MarkupTool::highlight, {{0.13, 0.06}, {0.17, 0.1}}, "FF0000");
    const QImage result = MarkupRenderer::render(source, {under, big, other, above});
    // The black square at 0.15 shows magnified at the lens centre (0.7, 0.7).
    EXPECT_EQ(result.pixel(280, 280), qRgb(0, 0, 0));
    bool blue = false, tint = false;
    for (int y = 210; y < 350; ++y)
        for (int x = 210; x < 350; ++x) {
            const QRgb p = result.pixel(x, y);
            blue |= qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
            tint |= qRed(p) > 240 && qGreen(p) < 220 && qGreen(p) > 120;
        }
    EXPECT_FALSE(blue); // the small lens's outline stays out of the big lens
    EXPECT_TRUE(tint);  // the highlight drawn after the lens still shows inside it
}

TEST_F(MarkupRendererTest, LensWithoutDetailRegionIsARectangleOutline)
{
    Markup m = mark(MarkupTool::magnify, {{0.2, 0.2}, {0.8, 0.8}}, "000000", 0.02);
    const QImage result = MarkupRenderer::render(white(200, 200), {m});
    EXPECT_EQ(result.pixel(100, 40), qRgb(0, 0, 0));
    EXPECT_EQ(result.pixel(40, 40), qRgb(0, 0, 0)); // a square corner, not an ellipse
    EXPECT_EQ(result.pixel(100, 100), qRgb(255, 255, 255));
}

TEST_F(MarkupRendererTest, BoundsOfAnnotations)
{
    const QRectF r(10, 20, 1000, 500);
    struct Case {
        Markup mark;
        QRectF bounds;
    };
    const Case cases[] = {
        {mark(MarkupTool::arrow, {{0.1, 0.4}, {0.3, 0.2}}, "000000", 0.05), QRectF(110, 120, 200, 100)},
        {mark(MarkupTool::pen, {{0.1, 0.1}, {0.5, 0.3}, {0.2, 0.6}}), QRectF(110, 70, 400, 250)},
        {mark(MarkupTool::rectangle, {{0.1, 0.1}, {0.101, 0.1}}), QRectF(110, 70, 12, 12)},
        {mark(MarkupTool::redact, {}), QRectF(10, 20, 12, 12)},
        {mark(MarkupTool::number, {}), QRectF(10, 20, 12, 12)},
    };
    for (const Case& c : cases) {
        const QRectF b = MarkupRenderer::bounds(c.mark, r);
        EXPECT_NEAR(b.x(), c.bounds.x(), 1e-9);
        EXPECT_NEAR(b.y(), c.bounds.y(), 1e-9);
        EXPECT_NEAR(b.width(), c.bounds.width(), 1e-9);
        EXPECT_NEAR(b.height(), c.bounds.height(), 1e-9);
    }
}

TEST_F(MarkupRendererTest, AnnotationWithoutPointsDrawsNothing)
{
    const QImage source = Scenes::backdrop(120, 80);
    for (MarkupTool tool : MarkupTool::allCases()) {
        Markup m = mark(tool, {});
        m.text = "x";
        MarkupStyle style;
        style.shadow = true;
        m.style = style;
        EXPECT_TRUE(samePixels(MarkupRenderer::render(source, {m}), source)) << qPrintable(tool.rawValue());
    }
}

TEST_F(MarkupRendererTest, UnparseableColourDrawsTheFallbackOrange)
{
    const QImage result =
        MarkupRenderer::render(white(100, 100), {mark(MarkupTool::redact, {{0, 0}, {0.5, 0.5}}),
                                                 mark(MarkupTool::simplify, {{0.5, 0.5}, {1, 1}}, "#12")});
    EXPECT_EQ(result.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(result.pixel(75, 75), qRgb(0xFF, 0x65, 0x4F)); // the text bar, in the fallback colour
}

TEST(MarkupRendererSlider, BlurStrengthAndRadiusMapping)
{
    struct Case {
        double strength;
        double radius;
    };
    for (const Case& c : {Case{50, 10}, Case{150, 80}, Case{100, 80}, Case{0, 0}, Case{-10, 0}, Case{nan, 80}})
        EXPECT_NEAR(MarkupRenderer::blurRadius(c.strength), c.radius, 1e-9) << c.strength;
    for (const Case& c :
         {Case{33.4716, 3}, Case{100, 80}, Case{100, 200}, Case{0, 0}, Case{0, -3}, Case{100, nan}, Case{50, 10}})
        EXPECT_NEAR(MarkupRenderer::blurStrength(c.radius), c.strength, 1e-3) << c.radius;
}

TEST(MarkupRendererEncoding, JpegFlattensTransparencyOverWhite)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(0, 0, 32, 64, Qt::black);
    const auto jpeg = MarkupRenderer::imageData(image, true);
    ASSERT_TRUE(jpeg);
    const QImage decoded = QImage::fromData(*jpeg, "JPEG");
    EXPECT_GT(qGray(decoded.pixel(50, 30)), 245);
    EXPECT_LT(qGray(decoded.pixel(10, 30)), 10);

    const auto png = MarkupRenderer::imageData(image, false);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    EXPECT_EQ(qAlpha(QImage::fromData(*png).pixel(50, 30)), 0); // PNG keeps transparency
    EXPECT_FALSE(MarkupRenderer::imageData(QImage(), false));
}

// An opaque picture, as the editor flattens it before saving, is written by the banded
// encoder: the same pixels and density back, whatever the picture's height. One with a colour
// space, which that encoder does not write, keeps Qt's writer and its colour space.
TEST(MarkupRendererEncoding, AnOpaquePngKeepsItsPixelsAndDensity)
{
    struct Case {
        const char* name;
        QSize size;
        int dotsPerMeter;
        bool sRgb;
        QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    };
    for (const Case& c : {Case{"small", {240, 160}, 5906, false}, Case{"tall", {640, 12000}, 3780, false},
                          Case{"with a colour space", {240, 160}, 5906, true, QImage::Format_RGB32}}) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, c.format);
        // Every pixel differs from its neighbours, so a row or band out of place shows.
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgb((x * 7 + y) & 0xFF, (y * 13 + x / 3) & 0xFF, (x * y) >> 4 & 0xFF);
        }
        image.setDotsPerMeterX(c.dotsPerMeter);
        image.setDotsPerMeterY(c.dotsPerMeter + 1);
        if (c.sRgb)
            image.setColorSpace(QColorSpace::SRgb);

        const auto png = MarkupRenderer::imageData(image, false);
        ASSERT_TRUE(png);
        const QImage decoded = QImage::fromData(*png, "PNG");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_FALSE(decoded.hasAlphaChannel());
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(decoded.dotsPerMeterX(), c.dotsPerMeter);
        EXPECT_EQ(decoded.dotsPerMeterY(), c.dotsPerMeter + 1);
        EXPECT_EQ(decoded.colorSpace().isValid(), c.sRgb);
        const QByteArray banded = PngBands::encode(image.convertToFormat(QImage::Format_RGB32), 3);
        EXPECT_EQ(*png == banded, !c.sRgb);
    }
}

TEST(MarkupRendererEncoding, JpegQualityIsClampedToATenthToOne)
{
    const QImage image = Scenes::backdrop(240, 160);
    auto bytes = [&](double q) { return *MarkupRenderer::imageData(image, true, q); };
    EXPECT_EQ(bytes(0.05), bytes(0.1));
    EXPECT_EQ(bytes(nan), bytes(1.0));
    EXPECT_EQ(bytes(7), bytes(1.0));
    EXPECT_LT(bytes(0.1).size(), bytes(0.9).size());
    EXPECT_EQ(*MarkupRenderer::imageData(image, true), bytes(0.9));
}

} // namespace

namespace {

// The canvas draws into a zoomed view: the same annotations through a scaled painter land
// where a flattening at the larger size puts them, shadows included.
TEST_F(MarkupRendererTest, DrawingThroughAZoomedPainterMatchesTheLargerPicture)
{
    // Thick enough that no minimum size in drawing units (head 12, stroke 2) comes into play.
    QList<Markup> marks = {mark(MarkupTool::arrow, {{0.1, 0.8}, {0.45, 0.3}}, "1F6FEB", 0.02),
                           mark(MarkupTool::ellipse, {{0.5, 0.2}, {0.9, 0.7}}, "22A559", 0.01)};
    Markup box = mark(MarkupTool::rectangle, {{0.2, 0.1}, {0.6, 0.5}}, "E5322D", 0.01);
    MarkupStyle style;
    style.shadow = true;
    style.shadowBlur = 0.03;
    style.shadowOffsetX = 0.02;
    style.shadowOffsetY = 0.03;
    box.style = style;
    marks.append(box);

    const QImage large = MarkupRenderer::render(white(480, 320), marks);
    QImage zoomed = white(480, 320);
    {
        QPainter painter(&zoomed);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(100, 50);
        painter.scale(2, 2);
        // The image rectangle R sits at (-50, -25) in the zoomed painter's coordinates.
        for (const Markup& m : marks)
            MarkupRenderer::draw(painter, m, nullptr, QRectF(-50, -25, 240, 160));
    }
    double total = 0;
    int far = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; ++x) {
            const QRgb a = large.pixel(x, y), b = zoomed.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            total += d;
            far += d > 48;
        }
    EXPECT_LT(total / (480 * 320), 0.5);
    EXPECT_LT(far, 20);
    // The shadow falls right and down of the box in both.
    EXPECT_LT(qGray(zoomed.pixel(295, 170)), 250);
    EXPECT_EQ(qGray(zoomed.pixel(80, 170)), 255);
}

} // namespace
