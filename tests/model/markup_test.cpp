#include "model/json_codec.h"
#include "model/markup.h"

#include <QFile>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

QJsonObject requiredStyleMembers()
{
    return {{"fontName", "System"},     {"bold", true},    {"fill", false},
            {"fillColor", "FFFFFF"},    {"outline", true}, {"textOutline", false},
            {"outlineColor", "20242D"}, {"shadow", false}};
}

Markup populatedMarkup()
{
    Markup m(MarkupTool::text, {{0.1, 0.2}, {0.3, 0.4}}, QStringLiteral("Click here"), QStringLiteral("20242D"), 0.01);
    m.fontSize = 0.04;
    m.rotation = 359.5;
    m.blurRadius = 12;
    m.sourceRect = QRectF(0.2, 0.3, 0.1, 0.05);
    MarkupStyle style;
    style.fontName = QStringLiteral("DejaVu Serif");
    style.bold = false;
    style.fill = true;
    style.fillColor = QStringLiteral("FFEE00");
    style.outline = false;
    style.textOutline = true;
    style.outlineColor = QStringLiteral("112233");
    style.shadow = true;
    style.simplifyKind = QStringLiteral("panel");
    style.magnifierBorderColor = QStringLiteral("445566");
    style.markerShape = QStringLiteral("bubble");
    style.magnification = 3;
    style.shadowColor = QStringLiteral("000000");
    style.shadowOpacity = 0.45;
    style.shadowBlur = 0.006;
    style.shadowOffsetX = -0.003;
    style.shadowOffsetY = 0.003;
    m.style = style;
    return m;
}

TEST(MarkupTool, CasesTitlesAndSymbols)
{
    struct Case {
        MarkupTool tool;
        const char* raw;
        const char* title;
        const char* symbol;
    };
    const Case cases[] = {
        {MarkupTool::arrow, "arrow", "Arrow", "arrow.up.right"},
        {MarkupTool::rectangle, "rectangle", "Rectangle", "rectangle"},
        {MarkupTool::ellipse, "ellipse", "Ellipse", "circle"},
        {MarkupTool::pen, "pen", "Pen", "pencil.tip"},
        {MarkupTool::highlight, "highlight", "Highlight", "highlighter"},
        {MarkupTool::text, "text", "Text", "textformat"},
        {MarkupTool::number, "number", "Number", "1.circle"},
        {MarkupTool::redact, "redact", "Redact", "rectangle.fill"},
        {MarkupTool::blur, "blur", "Blur", "drop.halffull"},
        {MarkupTool::magnify, "magnify", "Magnify", "plus.magnifyingglass"},
        {MarkupTool::simplify, "simplify", "Simplify", "rectangle.3.group"},
    };
    QList<MarkupTool> order;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        order << c.tool;
        EXPECT_EQ(c.tool.rawValue(), QLatin1String(c.raw));
        EXPECT_EQ(c.tool.title(), QLatin1String(c.title));
        EXPECT_EQ(c.tool.symbolName(), QLatin1String(c.symbol));
        EXPECT_EQ(MarkupTool::fromRawValue(QLatin1String(c.raw)), c.tool);
        EXPECT_FALSE(MarkupTool::fromRawValue(QLatin1String(c.title)));
    }
    EXPECT_EQ(MarkupTool::allCases(), order);
    EXPECT_EQ(QSet<MarkupTool>(order.begin(), order.end()).size(), 11);
}

TEST(MarkupStyle, DefaultsOfANewStyle)
{
    const MarkupStyle s;
    EXPECT_EQ(s.fontName, QStringLiteral("System"));
    EXPECT_TRUE(s.bold);
    EXPECT_FALSE(s.fill);
    EXPECT_EQ(s.fillColor, QStringLiteral("FFFFFF"));
    EXPECT_TRUE(s.outline);
    EXPECT_FALSE(s.textOutline);
    EXPECT_EQ(s.outlineColor, QStringLiteral("20242D"));
    EXPECT_FALSE(s.shadow);
    EXPECT_EQ(s.toJson(), requiredStyleMembers()) << "no optional member is written for a new style";
}

TEST(MarkupStyle, EveryRequiredMemberMustBePresentEvenThoughItHasADefault)
{
    EXPECT_EQ(Json::fromValue<MarkupStyle>(requiredStyleMembers()), MarkupStyle());
    for (const QString& key : requiredStyleMembers().keys()) {
        QJsonObject object = requiredStyleMembers();
        object.remove(key);
        EXPECT_THROW(Json::fromValue<MarkupStyle>(object), KelvError) << key.toStdString();
        object.insert(key, QJsonValue::Null);
        EXPECT_THROW(Json::fromValue<MarkupStyle>(object), KelvError) << key.toStdString();
    }
    EXPECT_THROW(Json::fromValue<MarkupStyle>(QJsonObject{{"fontName", "System"}}), KelvError);
}

TEST(MarkupStyle, NullOptionalsAreAbsent)
{
    QJsonObject object = requiredStyleMembers();
    for (const char* key : {"simplifyKind", "magnifierBorderColor", "markerShape", "magnification", "shadowColor",
                            "shadowOpacity", "shadowBlur", "shadowOffsetX", "shadowOffsetY"})
        object.insert(key, QJsonValue::Null);
    EXPECT_EQ(Json::fromValue<MarkupStyle>(object), MarkupStyle());
}

TEST(Markup, NewMarkupHasFreshIdEmptyTextDefaultWidthAndNoOptionals)
{
    const Markup a(MarkupTool::arrow, {{0, 0}, {1, 1}}, QStringLiteral("FF654F"));
    const Markup b(MarkupTool::arrow, {{0, 0}, {1, 1}}, QStringLiteral("FF654F"));
    EXPECT_FALSE(a.id.isNull());
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b) << "markups that differ only in id are different";
    Markup sameId = b;
    sameId.id = a.id;
    EXPECT_EQ(a, sameId);
    EXPECT_TRUE(a.text.isEmpty());
    EXPECT_EQ(a.width, 0.006);
    EXPECT_EQ(Markup::defaultWidth, 0.006);
    const QJsonObject json = a.toJson();
    EXPECT_EQ(json.keys(), (QStringList{"color", "id", "points", "text", "tool", "width"}));
}

TEST(Markup, EqualityCoversStyleAndRectangle)
{
    const Markup m = populatedMarkup();
    Markup other = m;
    other.style->shadowOffsetY = 0.004;
    EXPECT_NE(m, other);
    other = m;
    other.sourceRect = QRectF(0.2, 0.3, 0.1, 0.06);
    EXPECT_NE(m, other);
    other = m;
    other.style.reset();
    EXPECT_NE(m, other);
}

// Qt's own point and rectangle equality would call these equal; a markup moved by any
// amount is a changed markup.
TEST(Markup, CoordinatesCompareExactly)
{
    const Markup m = populatedMarkup();
    ASSERT_TRUE(m.sourceRect && !m.points.isEmpty());
    const std::function<void(Markup&)> changes[] = {
        [](Markup& x) { x.points[0].rx() += 1e-13; },
        [](Markup& x) { x.points.last().ry() -= 1e-15; },
        [](Markup& x) { x.sourceRect->moveLeft(x.sourceRect->left() + 1e-13); },
        [](Markup& x) { x.sourceRect->setHeight(x.sourceRect->height() * (1 + 1e-12)); },
        [](Markup& x) { x.points.append(x.points.last()); },
    };
    for (qsizetype i = 0; i < qsizetype(std::size(changes)); ++i) {
        Markup other = m;
        changes[i](other);
        EXPECT_NE(m, other) << "change " << i;
        EXPECT_FALSE(m == other) << "change " << i;
    }
    EXPECT_EQ(m, Markup(m));
}

TEST(Markup, FullyPopulatedMarkupRoundTripsThroughBothForms)
{
    const QList<Markup> list{populatedMarkup(), Markup(MarkupTool::redact, {{0.1, 0.1}, {0.2, 0.2}}, "000000")};
    for (Json::Format format : {Json::Pretty, Json::Compact})
        EXPECT_EQ(Json::decode<QList<Markup>>(Json::encode(list, format)), list);
}

TEST(Markup, BrokenMarkupFailsTheWholeList)
{
    const QJsonObject good = populatedMarkup().toJson();
    struct Case {
        const char* key;
        QJsonValue value;
    };
    const Case cases[] = {
        {"tool", "Arrow"},
        {"tool", "Highlight"},
        {"tool", QJsonValue::Null},
        {"id", QJsonValue::Undefined},
        {"points", QJsonArray{QJsonArray{0.1}}},
        {"text", QJsonValue::Undefined},
        {"color", 0xFFFFFF},
        {"width", QJsonValue::Undefined},
        {"sourceRect", QJsonArray{0, 0, 1, 1}},
        {"style", QJsonObject{{"fontName", "System"}}},
        {"fontSize", "12"},
    };
    for (const Case& c : cases) {
        QJsonObject bad = good;
        if (c.value.isUndefined())
            bad.remove(c.key);
        else
            bad.insert(c.key, c.value);
        const QJsonArray list{good, bad};
        EXPECT_THROW(Json::fromValue<QList<Markup>>(list), KelvError) << c.key;
    }
}

TEST(Markup, ReadsAStoredListWrittenInAnotherOrderWithNullsAndUnknownMembers)
{
    QFile file(QStringLiteral(KELVORAN_TEST_DATA "/model/annotations.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<Markup> list = Json::decode<QList<Markup>>(file.readAll());
    ASSERT_EQ(list.size(), 2);

    const Markup& magnifier = list[0];
    EXPECT_EQ(magnifier.id, QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
    EXPECT_EQ(magnifier.tool, MarkupTool::magnify);
    EXPECT_EQ(magnifier.points, (QList<QPointF>{{0.25, 0.5}, {0.75, 0.875}}));
    EXPECT_FALSE(magnifier.fontSize);
    EXPECT_EQ(magnifier.rotation, 90.0);
    EXPECT_FALSE(magnifier.blurRadius);
    EXPECT_EQ(magnifier.sourceRect, QRectF(0.1, 0.2, 0.05, 0.025));
    ASSERT_TRUE(magnifier.style);
    EXPECT_EQ(magnifier.style->fontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(magnifier.style->magnification, 2.5);
    EXPECT_FALSE(magnifier.style->shadowOpacity);
    EXPECT_EQ(list[1].tool, MarkupTool::redact);
    EXPECT_FALSE(list[1].style);

    const QByteArray rewritten = Json::encode(list, Json::Pretty);
    EXPECT_FALSE(rewritten.contains("editorOnly"));
    EXPECT_FALSE(rewritten.contains("laterAddition"));
    EXPECT_FALSE(rewritten.contains("null"));
    EXPECT_TRUE(rewritten.contains("\"0F8FAD5B-D9CB-469F-A165-70867728950E\""));
}

} // namespace
