#include "guide_fixtures.h"
#include "guides/guide_marker_style.h"
#include "guides/step_image.h"
#include "guides/step_marker.h"
#include "support/golden_image.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stop_token>

namespace {

TEST(StepMarker, BadgePositions)
{
    const struct {
        QPointF click;
        QSizeF size;
        double scale;
        QPointF expected;
    } cases[] = {
        {{0.1, 0.1}, {1000, 800}, 1.0, {0.195, 0.18125}},
        {{0.9, 0.9}, {1000, 800}, 1.0, {0.805, 0.81875}},
        {{0.02, 0.5}, {200, 100}, 1.6, {0.26, 0.74}},
        {{0.98, 0.02}, {4000, 3000}, 0.7, {0.95, 0.05}},
        {{0.5, 0.5}, {1000, 1000}, 1.0, {0.595, 0.565}},
        // The offsets use a hand-edited scale as it is.
        {{0.1, 0.9}, {1000, 1000}, 2.0, {0.29, 0.77}},
        // No size: the offsets stay in pixels and are capped.
        {{0.3, 0.3}, {0, 0}, 1.0, {0.54, 0.54}},
    };
    for (const auto& c : cases) {
        GuideMarkerStyle style;
        style.scale = c.scale;
        const QPointF label = style.labelPoint(c.click, c.size);
        EXPECT_NEAR(label.x(), c.expected.x(), 1e-12) << c.click.x() << "," << c.click.y();
        EXPECT_NEAR(label.y(), c.expected.y(), 1e-12) << c.click.x() << "," << c.click.y();
    }
    // The fourth case's offsets, away from the edges: 66.5/4000 and 45.5/3000.
    GuideMarkerStyle small;
    small.scale = 0.7;
    EXPECT_DOUBLE_EQ(small.labelPoint({0.5, 0.02}, {4000, 3000}).y(), 0.05);
    EXPECT_DOUBLE_EQ(small.labelPoint({0.9, 0.2}, {4000, 3000}).x(), 0.9 - 0.016625);
}

TEST(StepMarker, StrokeWidthClampsTheScale)
{
    const struct {
        double scale;
        double imageWidth;
        double expected;
    } cases[] = {
        {1.0, 1000, 0.0035}, {2.0, 1000, 3.5 * 1.6 / 1000}, {0.2, 1000, 3.5 * 0.7 / 1000},
        {1.3, 700, 3.5 * 1.3 / 700}, {1.0, 0, 3.5}, {1.0, 0.5, 3.5},
    };
    for (const auto& c : cases) {
        GuideMarkerStyle style;
        style.scale = c.scale;
        EXPECT_DOUBLE_EQ(style.strokeWidth(c.imageWidth), c.expected) << c.scale << " on " << c.imageWidth;
    }
}

TEST(StepMarker, TheAnnotationsOfEachDesign)
{
    GuideMarkerStyle style{"0A0B0C", "arrow", 2.0};
    const QPointF click(0.1, 0.1);
    const QList<Markup> arrowOnly = stepMarkerMarkups(click, {1000, 800}, 3, style);
    ASSERT_EQ(arrowOnly.size(), 1);
    EXPECT_EQ(arrowOnly[0].tool, MarkupTool::arrow);
    EXPECT_EQ(arrowOnly[0].points, (QList<QPointF>{style.labelPoint(click, {1000, 800}), click}));
    EXPECT_EQ(arrowOnly[0].text, QString());
    EXPECT_EQ(arrowOnly[0].color, "0A0B0C");
    EXPECT_DOUBLE_EQ(arrowOnly[0].width, 3.5 * 1.6 / 1000);
    EXPECT_NE(arrowOnly[0].points[0], arrowOnly[0].points[1]);

    for (const QString& design : {QStringLiteral("circle"), QStringLiteral("square"), QStringLiteral("diamond")}) {
        style.design = design;
        const QList<Markup> marks = stepMarkerMarkups(click, {1000, 800}, 12, style);
        ASSERT_EQ(marks.size(), 2) << design.toStdString();
        EXPECT_EQ(marks[0].tool, MarkupTool::arrow);
        const Markup& badge = marks[1];
        EXPECT_EQ(badge.tool, MarkupTool::number);
        EXPECT_EQ(badge.points, QList<QPointF>{marks[0].points[0]});
        EXPECT_EQ(badge.text, "12");
        EXPECT_EQ(badge.color, "0A0B0C");
        EXPECT_DOUBLE_EQ(badge.width, marks[0].width);
        MarkupStyle expected;
        expected.markerShape = design;
        EXPECT_EQ(badge.style, expected);
    }
}

QColor pixel(const QImage& image, QPointF normalized)
{
    return image.pixelColor(int(normalized.x() * image.width()), int(normalized.y() * image.height()));
}

// Whether the pointer's colour covers a pixel right next to a point.
bool coveredNear(const QImage& image, QPointF normalized, QColor color)
{
    const QPoint at(int(normalized.x() * image.width()), int(normalized.y() * image.height()));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(at + QPoint(dx, dy)) == color)
                return true;
    return false;
}

TEST(StepMarker, DrawsOnTheDecodedScreenshot)
{
    const QImage source = GuideFixtures::picture(400, 300, Qt::white);
    GuideStep step(QStringLiteral("Click"), GuideFixtures::png(source), {0.8, 0.2});
    GuideMarkerStyle style{"FF0000", "circle", 1.0};

    const std::optional<QImage> marked = renderStepMarker(step, 1, style);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->size(), QSize(400, 300));
    const QPointF label = style.labelPoint(step.click, {400, 300});
    // The badge fills its circle; away from the shaft its edge is still red.
    EXPECT_EQ(pixel(*marked, label + QPointF(0, 12.0 / 300)), QColor(Qt::red));
    // The stored picture is untouched and nothing is drawn away from the pointer.
    EXPECT_EQ(marked->pixelColor(5, 295), source.pixelColor(5, 295));

    style.design = QStringLiteral("arrow");
    const std::optional<QImage> arrowOnly = renderStepMarker(step, 1, style);
    ASSERT_TRUE(arrowOnly);
    EXPECT_NE(pixel(*arrowOnly, label + QPointF(0, 12.0 / 300)), QColor(Qt::red));
    EXPECT_TRUE(coveredNear(*arrowOnly, (label + step.click) / 2, Qt::red));
    EXPECT_TRUE(coveredNear(*arrowOnly, step.click, Qt::red));

    step.imagePNG = QByteArray("\x89PNG\r\n\x1a\n but not really");
    EXPECT_FALSE(renderStepMarker(step, 1, style));
    step.imagePNG.clear();
    EXPECT_FALSE(renderStepMarker(step, 1, style));
}

QByteArray encoded(const QImage& image, const char* format, int dotsPerMeter)
{
    QImage copy = image;
    copy.setDotsPerMeterX(dotsPerMeter);
    copy.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    EXPECT_TRUE(writer.write(copy));
    return bytes;
}

TEST(StepMarker, SizesArePixelsWhateverTheFileSays)
{
    const QImage source = GuideFixtures::picture(300, 200, Qt::white);
    const QByteArray at72 = encoded(source, "png", 2835);
    const QByteArray at144 = encoded(source, "png", 5669);
    ASSERT_NE(at72, at144);
    const GuideMarkerStyle style;
    const auto a = renderStepMarker(GuideStep(QString(), at72, {0.3, 0.3}), 4, style);
    const auto b = renderStepMarker(GuideStep(QString(), at144, {0.3, 0.3}), 4, style);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->convertToFormat(QImage::Format_ARGB32), b->convertToFormat(QImage::Format_ARGB32));

    // Any format Qt reads will do.
    const auto jpeg = renderStepMarker(GuideStep(QString(), encoded(source, "jpeg", 2835), {0.3, 0.3}), 4, style);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->size(), QSize(300, 200));
}

TEST(StepMarker, TheThreeDesignsAtThreeScales)
{
    GoldenImage::pinFonts();
    const QImage screen = GuideFixtures::picture(240, 160);
    const QByteArray bytes = GuideFixtures::png(screen);
    const QStringList designs = {QStringLiteral("circle"), QStringLiteral("square"), QStringLiteral("arrow")};
    const double scales[] = {0.7, 1.0, 1.6};
    const QPointF clicks[] = {{0.25, 0.3}, {0.8, 0.75}, {0.6, 0.2}};
    QImage sheet(240 * 3, 160 * 3, QImage::Format_ARGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const GuideMarkerStyle style{"6048D9", designs[row], scales[column]};
            const auto tile = renderStepMarker(GuideStep(QString(), bytes, clicks[column]), 7 + 3 * column, style);
            ASSERT_TRUE(tile);
            painter.drawImage(QPoint(240 * column, 160 * row), *tile);
        }
    painter.end();
    GoldenImage::expectMatches(sheet, QStringLiteral("guides/step_markers"));
}

// How far two pictures of one size lie apart: the mean difference of their channels, and the
// pixels where some channel differs by more than a quarter of its range.
struct Apart {
    double mean = 0;
    qint64 far = 0;
};

Apart apart(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 total = 0, far = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            const int d[] = {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))};
            total += d[0] + d[1] + d[2] + d[3];
            far += *std::max_element(d, d + 4) > 64;
        }
    return {double(total) / (4.0 * x.width() * x.height()), far};
}

// The card draws its picture at the size it shows it, the pointer scaled along: it must look as
// the full-size marked picture scaled there, smaller or larger, however the picture is read.
TEST(StepMarker, APictureDrawnAtTheSizeShownLooksLikeTheWholeOneScaled)
{
    const QImage indexed = GuideFixtures::picture(2400, 1500).convertToFormat(QImage::Format_Indexed8);
    const struct {
        const char* name;
        QByteArray bytes;
        QSize shown;
    } cases[] = {
        // Read at the smaller size by Qt's reader.
        {"colour PNG, smaller", GuideFixtures::png(GuideFixtures::picture(2400, 1500)), {640, 400}},
        {"JPEG, smaller", encoded(GuideFixtures::picture(2400, 1500), "jpeg", 2835), {640, 400}},
        // Read whole, then reduced a band at a time.
        {"palette PNG, smaller", GuideFixtures::png(indexed), {640, 400}},
        {"colour PNG, a little smaller", GuideFixtures::png(GuideFixtures::picture(900, 600)), {640, 427}},
        {"colour PNG, larger", GuideFixtures::png(GuideFixtures::picture(320, 200)), {640, 400}},
    };
    for (const auto& c : cases) {
        for (const char* design : {"circle", "arrow"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + design);
            const GuideStep step(QString(), c.bytes, {0.3, 0.7});
            const GuideMarkerStyle style{"6048D9", QString::fromLatin1(design), 1.6};
            const auto whole = renderStepMarker(step, 12, style);
            const auto shown = renderStepMarker(step, 12, style, c.shown, {});
            ASSERT_TRUE(whole && shown);
            ASSERT_EQ(shown->size(), c.shown);
            const QImage expected = whole->scaled(c.shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // What the pointer itself changes, to measure the differences against.
            const QImage bare = StepImage::decode(c.bytes).scaled(c.shown, Qt::IgnoreAspectRatio,
                                                                  Qt::SmoothTransformation);
            const qint64 pointer = apart(bare, expected).far;
            const Apart away = apart(*shown, expected);
            std::printf("%s, %s: mean %.3f, %lld of the pointer's %lld pixels apart\n", c.name, design, away.mean,
                        static_cast<long long>(away.far), static_cast<long long>(pointer));
            EXPECT_LT(away.mean, 1.0);
            EXPECT_LT(away.far * 5, pointer);
        }
    }
    // A drawing asked to stop gives nothing.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(renderStepMarker(GuideStep(QString(), GuideFixtures::png(GuideFixtures::picture(400, 300)), {0.5, 0.5}),
                                  1, GuideMarkerStyle{}, {200, 150}, stop.get_token()));
}

} // namespace
