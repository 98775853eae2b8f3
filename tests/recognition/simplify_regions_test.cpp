#include "recognition/simplify_detection.h"

#include "model/kelv_error.h"
#include "platform/tesseract/tesseract_recognizer.h"
#include "recognition/rendered_text.h"
#include "support/fake_text_recognizer.h"
#include "support/run_task.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

SimplifyRegion region(QRectF rect, QString kind = QStringLiteral("graphic"))
{
    return {QUuid::createUuid(), rect, std::move(kind)};
}

QStringList kinds(const QList<SimplifyRegion>& regions)
{
    QStringList list;
    for (const SimplifyRegion& r : regions)
        list.append(r.kind);
    return list;
}

// A text line inside a panel is the panel's; one outside stays a text region. Objects come
// first, all of kind "graphic".
TEST(SimplifyRegions, textInsideAnObjectGivesWayToTheObject)
{
    QImage page = canvas(600, 400);
    QPainter(&page).fillRect(QRect(50, 50, 200, 150), QColor(0x81, 0x72, 0xDC));
    FakeTextRecognizer reader;
    reader.lines = {{{70, 80, 120, 20}, QStringLiteral("Inside"), 0.9f},
                    {{300, 300, 200, 20}, QStringLiteral("Outside"), 0.9f},
                    {{240, 100, 100, 20}, QStringLiteral("Half out"), 0.9f}};
    const QList<SimplifyRegion> found = runTask(SimplifyDetection::regions(reader, page));
    ASSERT_EQ(kinds(found), (QStringList{QStringLiteral("graphic"), QStringLiteral("text"), QStringLiteral("text")}));
    EXPECT_TRUE(found[0].rect.contains(QRectF(50.0 / 600, 50.0 / 400, 200.0 / 600, 150.0 / 400)));
    EXPECT_NEAR(found[1].rect.x(), 300.0 / 600 - 0.003, 1e-12); // recognition order
    EXPECT_NEAR(found[2].rect.x(), 240.0 / 600 - 0.003, 1e-12);
    EXPECT_NE(found[1].id, found[2].id);
}

TEST(SimplifyRegions, failedReadingEndsDetection)
{
    FakeTextRecognizer reader;
    reader.error = std::make_exception_ptr(KelvError(QStringLiteral("The picture could not be read.")));
    EXPECT_THROW(runTask(SimplifyDetection::regions(reader, canvas(100, 100))), KelvError);
}

// With the real reader: a screenshot with a coloured panel holding a title, an icon, and
// rows of text beside them.
TEST(SimplifyRegions, syntheticScreenshotWithTheRealReader)
{
    TesseractRecognizer reader;
    EXPECT_TRUE(runTask(SimplifyDetection::regions(reader, canvas(800, 500, QColor(0xF4F5F8))), 60000).isEmpty());

    RenderedText shot({800, 500}, Qt::white);
    QPainter(&shot.image).fillRect(QRect(40, 40, 300, 180), QColor(0x4F6BED));
    shot.write({60, 100}, QStringLiteral("Quarterly report"), 22, Qt::white, true);
    QPainter(&shot.image).fillRect(QRect(700, 60, 14, 14), QColor(0xFF654F));
    shot.write({400, 300}, QStringLiteral("Three drafts are waiting"), 16);
    shot.write({400, 340}, QStringLiteral("Two reviews are done"), 16);
    const QList<SimplifyRegion> found = runTask(SimplifyDetection::regions(reader, shot.image), 60000);
    ASSERT_EQ(kinds(found), (QStringList{QStringLiteral("graphic"), QStringLiteral("graphic"), QStringLiteral("text"),
                                         QStringLiteral("text")}));
    EXPECT_TRUE(found[0].rect.contains(QPointF(190.0 / 800, 130.0 / 500))); // the panel
    EXPECT_TRUE(found[1].rect.contains(QPointF(707.0 / 800, 67.0 / 500)));  // the icon
    EXPECT_TRUE(found[2].rect.contains(QPointF(500.0 / 800, 295.0 / 500)));
    EXPECT_TRUE(found[3].rect.contains(QPointF(500.0 / 800, 335.0 / 500)));
}

TEST(SimplifyRegions, objectsInsideAnArea)
{
    const SimplifyRegion box = region({0.1, 0.1, 0.4, 0.4}, QStringLiteral("panel"));
    const SimplifyRegion a = region({0.15, 0.15, 0.1, 0.1});
    const SimplifyRegion b = region({0.3, 0.3, 0.1, 0.1}, QStringLiteral("text"));
    const SimplifyRegion twinOfB = region({0.3, 0.3, 0.1, 0.1});
    const SimplifyRegion across = region({0.45, 0.45, 0.2, 0.2});
    const SimplifyRegion nearlyAsLarge = region({0.1, 0.1, 0.4, 0.39});

    // A box around a group yields the objects, not the box; twins are both kept.
    EXPECT_EQ(SimplifyDetection::objects({0.1, 0.1, 0.4, 0.4}, {box, a, b, twinOfB, across}),
              (QList<SimplifyRegion>{a, b, twinOfB}));
    // A region equal to the area lies inside it; one only a little smaller does not hide it.
    EXPECT_EQ(SimplifyDetection::objects({0.1, 0.1, 0.4, 0.4}, {box, nearlyAsLarge}),
              (QList<SimplifyRegion>{box, nearlyAsLarge}));
    EXPECT_TRUE(SimplifyDetection::objects({0.6, 0.6, 0.1, 0.1}, {box, a}).isEmpty());
}

Markup simplifyMarkup(QList<QPointF> points, std::optional<QString> kind, bool withStyle = true)
{
    Markup m(MarkupTool::simplify, std::move(points), QStringLiteral("AFB8C8"));
    if (withStyle) {
        MarkupStyle style;
        style.simplifyKind = kind;
        m.style = style;
    }
    return m;
}

TEST(SimplifyRegions, regionsFromExistingMarkups)
{
    const Markup background = simplifyMarkup({{0, 0}, {1, 1}}, QStringLiteral("background"));
    const Markup panel = simplifyMarkup({{0.6, 0.5}, {0.2, 0.1}}, QStringLiteral("panel"));
    const Markup noStyle = simplifyMarkup({{0.1, 0.1}, {0.3, 0.2}, {0.2, 0.4}}, std::nullopt, false);
    const Markup noKind = simplifyMarkup({{0.1, 0.1}, {0.2, 0.2}}, std::nullopt);
    const Markup noPoints = simplifyMarkup({}, QStringLiteral("text"));
    const Markup arrow(MarkupTool::arrow, {{0, 0}, {1, 1}}, QStringLiteral("FF0000"));

    const QList<SimplifyRegion> found = SimplifyDetection::regions({background, arrow, panel, noStyle, noKind, noPoints});
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].id, panel.id);
    EXPECT_EQ(found[0].kind, QStringLiteral("panel"));
    EXPECT_NEAR(found[0].rect.x(), 0.2, 1e-12);
    EXPECT_NEAR(found[0].rect.y(), 0.1, 1e-12);
    EXPECT_NEAR(found[0].rect.width(), 0.4, 1e-12);
    EXPECT_NEAR(found[0].rect.height(), 0.4, 1e-12);
    EXPECT_EQ(found[1].id, noStyle.id);
    EXPECT_EQ(found[1].kind, QStringLiteral("text"));
    EXPECT_NEAR(found[1].rect.width(), 0.1, 1e-12); // first and last point only
    EXPECT_NEAR(found[1].rect.height(), 0.3, 1e-12);
    EXPECT_EQ(found[2].kind, QStringLiteral("text"));
    EXPECT_TRUE(SimplifyDetection::isBackground(background));
    EXPECT_FALSE(SimplifyDetection::isBackground(panel));
}

TEST(SimplifyColors, sampledColoursOfAnArea)
{
    using Colors = SimplifyDetection::SampledColors;
    const QRectF whole(0, 0, 1, 1);
    EXPECT_EQ(SimplifyDetection::sampleColors(canvas(64, 48), whole), (Colors{"FFFFFF", "FFFFFF", "FFFFFF"}));
    EXPECT_EQ(SimplifyDetection::sampleColors(canvas(64, 48, QColor(255, 0, 0)), whole),
              (Colors{"FF0000", "FF0000", "FF0000"}));
    // (0.5, 0.52, 0.48) quantizes to (8, 8, 7), a grey.
    EXPECT_EQ(SimplifyDetection::sampleColors(canvas(8, 8, QColor(128, 133, 122)), whole).dominant,
              QStringLiteral("888888"));
    EXPECT_EQ(SimplifyDetection::sampleColors(QImage(), whole), (Colors{"FFFFFF", "FFFFFF", "FFFFFF"}));

    // Three quarters white, one quarter black: no colourful key, so the accent is white with
    // a quarter of black.
    QImage split = canvas(120, 40);
    QPainter(&split).fillRect(QRect(90, 0, 30, 40), Qt::black);
    EXPECT_EQ(SimplifyDetection::sampleColors(split, whole), (Colors{"FFFFFF", "000000", "BFBFBF"}));
    // The mix is exact: EE with a quarter of AA is DD, not one step less.
    QImage greys = canvas(120, 40, QColor(0xEE, 0xEE, 0xEE));
    QPainter(&greys).fillRect(QRect(90, 0, 30, 40), QColor(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(SimplifyDetection::sampleColors(greys, whole), (Colors{"EEEEEE", "AAAAAA", "DDDDDD"}));
    // Only the given area counts; a colourful key seen often enough is the accent.
    QImage marked = canvas(200, 100);
    QPainter(&marked).fillRect(QRect(100, 0, 100, 100), QColor(0x11, 0x22, 0xEE));
    QPainter(&marked).fillRect(QRect(100, 0, 20, 100), Qt::black);
    EXPECT_EQ(SimplifyDetection::sampleColors(marked, {0.5, 0, 0.5, 1}), (Colors{"1122EE", "000000", "1122EE"}));
}

struct PaletteCase {
    const char* palette;
    QString background, text, textFill, graphic, graphicFill, panel, panelFill;
};

void PrintTo(const PaletteCase& c, std::ostream* os)
{
    *os << c.palette;
}

class SimplifyPalettes : public testing::TestWithParam<PaletteCase> {};

TEST_P(SimplifyPalettes, blockColours)
{
    const PaletteCase& c = GetParam();
    const QList<SimplifyRegion> regions{region({0.1, 0.1, 0.2, 0.05}, QStringLiteral("text")),
                                        region({0.5, 0.5, 0.1, 0.1}, QStringLiteral("graphic")),
                                        region({0.0, 0.6, 0.3, 0.3}, QStringLiteral("panel"))};
    const QSet<QUuid> all{regions[0].id, regions[1].id, regions[2].id};
    const QList<Markup> blocks =
        SimplifyDetection::markups(regions, all, true, QString::fromLatin1(c.palette), std::nullopt);
    ASSERT_EQ(blocks.size(), 4);
    const QString expected[4][2] = {{c.background, c.background},
                                    {c.text, c.textFill},
                                    {c.graphic, c.graphicFill},
                                    {c.panel, c.panelFill}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(blocks[i].color, expected[i][0]) << i;
        ASSERT_TRUE(blocks[i].style.has_value());
        EXPECT_EQ(blocks[i].style->fillColor, expected[i][1]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, SimplifyPalettes,
    testing::Values(PaletteCase{"Neutral", "F4F5F8", "AFB8C8", "FFFFFF", "AFB8C8", "F4F5F8", "FFFFFF", "F4F5F8"},
                    PaletteCase{"Purple", "F4F5F8", "8172DC", "FFFFFF", "8172DC", "F4F5F8", "FFFFFF", "F4F5F8"},
                    PaletteCase{"Dark", "20242D", "8994AA", "39404E", "8994AA", "20242D", "39404E", "20242D"},
                    PaletteCase{"Match screenshot", "F4F5F8", "AFB8C8", "FFFFFF", "AFB8C8", "F4F5F8", "FFFFFF", "F4F5F8"},
                    PaletteCase{"Sepia", "F4F5F8", "AFB8C8", "FFFFFF", "AFB8C8", "F4F5F8", "FFFFFF", "F4F5F8"}),
    [](const testing::TestParamInfo<PaletteCase>& info) {
        std::string name = info.param.palette;
        std::erase(name, ' ');
        return name;
    });

TEST(SimplifyMarkups, blocksFollowTheRegionsAndTheSelection)
{
    const QList<SimplifyRegion> regions{region({0.1, 0.2, 0.3, 0.1}, QStringLiteral("text")),
                                        region({0.5, 0.5, 0.1, 0.1}),
                                        region({0.7, 0.1, 0.2, 0.2}, QStringLiteral("panel"))};
    EXPECT_TRUE(SimplifyDetection::markups(regions, {}, false, QStringLiteral("Neutral"), std::nullopt).isEmpty());

    const QList<Markup> backgroundOnly =
        SimplifyDetection::markups(regions, {}, true, QStringLiteral("Dark"), std::nullopt);
    ASSERT_EQ(backgroundOnly.size(), 1);
    EXPECT_TRUE(SimplifyDetection::isBackground(backgroundOnly[0]));
    EXPECT_EQ(backgroundOnly[0].points, (QList<QPointF>{{0, 0}, {1, 1}}));

    // The regions' order, not the selection's, and each block keeps its region's id.
    const QList<Markup> blocks = SimplifyDetection::markups(regions, {regions[2].id, regions[0].id}, false,
                                                            QStringLiteral("Purple"), std::nullopt);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].id, regions[0].id);
    EXPECT_EQ(blocks[1].id, regions[2].id);
    EXPECT_EQ(blocks[0].tool, MarkupTool::simplify);
    EXPECT_EQ(blocks[0].points, (QList<QPointF>{QPointF(0.1, 0.2), QPointF(0.4, 0.3)}));
    EXPECT_EQ(blocks[0].text, QString());
    EXPECT_DOUBLE_EQ(blocks[0].width, Markup::defaultWidth);
    EXPECT_EQ(blocks[0].style->simplifyKind, QStringLiteral("text"));
    EXPECT_EQ(blocks[1].style->simplifyKind, QStringLiteral("panel"));
    // Everything else of the style is the default.
    MarkupStyle expectedStyle;
    expectedStyle.simplifyKind = QStringLiteral("panel");
    expectedStyle.fillColor = QStringLiteral("F4F5F8");
    EXPECT_EQ(*blocks[1].style, expectedStyle);
}

// Sampling the screenshot: white page with a dark quarter in each block's area.
TEST(SimplifyMarkups, matchScreenshotSamplesEachBlock)
{
    QImage shot = canvas(400, 400, QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&shot);
    painter.fillRect(QRect(0, 0, 200, 100), Qt::white);
    painter.fillRect(QRect(150, 0, 50, 100), Qt::black);
    painter.end();
    const QList<SimplifyRegion> regions{region({0, 0, 0.5, 0.25}, QStringLiteral("text")), region({0, 0, 0.5, 0.25}),
                                        region({0, 0, 0.5, 0.25}, QStringLiteral("panel"))};
    const QList<Markup> blocks = SimplifyDetection::markups(regions, {regions[0].id, regions[1].id, regions[2].id},
                                                            true, QStringLiteral("Match screenshot"), shot);
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks[0].color, QStringLiteral("EEEEEE")); // F0 quantizes to E, written EE
    EXPECT_EQ(blocks[1].color, QStringLiteral("333333")); // black with a fifth of white
    EXPECT_EQ(blocks[2].color, QStringLiteral("BFBFBF")); // the accent: white with a quarter of black
    EXPECT_EQ(blocks[3].color, QStringLiteral("FFFFFF"));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(blocks[i].style->fillColor, QStringLiteral("FFFFFF")) << i;
}

} // namespace
