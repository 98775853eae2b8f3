#include "model/capture_branding.h"
#include "model/json_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST(CaptureBranding, DefaultRecord)
{
    const CaptureBranding b;
    EXPECT_FALSE(b.enabled);
    EXPECT_FALSE(b.usesLogo);
    EXPECT_EQ(b.text, QStringLiteral("Your brand"));
    EXPECT_FALSE(b.logoPNG);
    EXPECT_EQ(b.position, 8);
    EXPECT_EQ(b.width, 0.2);
    EXPECT_EQ(b.opacity, 0.8);
    EXPECT_EQ(b.margin, 0.03);
    EXPECT_EQ(b.color, QStringLiteral("FFFFFF"));
}

TEST(CaptureBranding, Placement)
{
    struct Case {
        const char* name;
        double width, margin;
        qint64 position;
        QRectF image;
        QSizeF graphic;
        QRectF expected;
    };
    const QRectF hd(0, 0, 1920, 1080);
    const QSizeF banner(400, 80);
    const Case cases[] = {
        {"square image, small logo", 0.2, 0.03, 8, {0, 0, 1000, 1000}, {10, 10}, {770, 770, 200, 200}},
        {"bottom right", 0.2, 0.03, 8, hd, banner, {1503.6, 970.8, 384, 76.8}},
        {"top left", 0.2, 0.03, 0, hd, banner, {32.4, 32.4, 384, 76.8}},
        {"centre", 0.2, 0.03, 4, hd, banner, {768, 501.6, 384, 76.8}},
        {"top centre", 0.2, 0.03, 1, hd, banner, {768, 32.4, 384, 76.8}},
        {"middle left", 0.2, 0.03, 3, hd, banner, {32.4, 501.6, 384, 76.8}},
        {"out of range values clamp", 2, -1, 99, hd, banner, {384, 772.8, 1536, 307.2}},
        {"smallest width", 0.01, 0, 0, hd, banner, {0, 0, 96, 19.2}},
        {"not numbers fall back", nan, nan, -5, hd, banner, {32.4, 32.4, 384, 76.8}},
        {"infinities fall back", inf, -inf, 0, hd, banner, {32.4, 32.4, 384, 76.8}},
        {"tall graphic limited by height", 0.2, 0.03, 8, {0, 0, 1000, 500}, {100, 1000}, {938, 15, 47, 470}},
        {"offset image", 0.2, 0.03, 0, {100, 50, 1920, 1080}, banner, {132.4, 82.4, 384, 76.8}},
        {"negative extent standardized", 0.2, 0.03, 0, {1920, 1080, -1920, -1080}, banner, {32.4, 32.4, 384, 76.8}},
        {"enlarges a small graphic", 0.5, 0, 0, {0, 0, 100, 100}, {1, 1}, {0, 0, 50, 50}},
        {"zero-width image", 0.2, 0.03, 8, {0, 0, 0, 1080}, banner, {0, 0, 0, 0}},
        {"empty graphic", 0.2, 0.03, 8, hd, {0, 0}, {0, 0, 0, 0}},
        {"negative graphic", 0.2, 0.03, 8, hd, {-400, 80}, {0, 0, 0, 0}},
        {"graphic not a number", 0.2, 0.03, 8, hd, {nan, 80}, {0, 0, 0, 0}},
        {"image not a number", 0.2, 0.03, 8, {0, 0, 1920, nan}, banner, {0, 0, 0, 0}},
        {"infinite image", 0.2, 0.03, 8, {0, 0, inf, 1080}, banner, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureBranding b;
        b.width = c.width;
        b.margin = c.margin;
        b.position = c.position;
        const QRectF r = b.rect(c.image, c.graphic);
        expectRect(r, c.expected);
    }
}

TEST(CaptureBranding, PlacedGraphicStaysInsideTheMarginForEveryCell)
{
    CaptureBranding b;
    const QRectF image(0, 0, 1920, 1080);
    const QRectF area = image.adjusted(32.4, 32.4, -32.4, -32.4);
    for (qint64 position = 0; position <= 8; ++position) {
        b.position = position;
        for (const QSizeF& graphic : {QSizeF(400, 80), QSizeF(80, 400), QSizeF(3, 3)}) {
            const QRectF r = b.rect(image, graphic);
            EXPECT_GE(r.left(), area.left() - 1e-9);
            EXPECT_GE(r.top(), area.top() - 1e-9);
            EXPECT_LE(r.right(), area.right() + 1e-9);
            EXPECT_LE(r.bottom(), area.bottom() + 1e-9);
            EXPECT_NEAR(r.width() / r.height(), graphic.width() / graphic.height(), 1e-9);
        }
    }
}

QJsonObject fullJson()
{
    return {{"enabled", true}, {"usesLogo", true}, {"text", "Kelvoran"}, {"logoPNG", "iVBORw0KGgo="}, {"position", 4},
            {"width", 0.5},    {"opacity", 0.25},  {"margin", 0.1},      {"color", "123ABC"}};
}

TEST(CaptureBranding, DecodingNeedsEveryMemberButTheLogo)
{
    const CaptureBranding full = Json::fromValue<CaptureBranding>(fullJson());
    EXPECT_EQ(full.logoPNG, QByteArray("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(full.position, 4);
    EXPECT_EQ(full.color, QStringLiteral("123ABC"));

    for (const QJsonValue& none : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)}) {
        QJsonObject object = fullJson();
        if (none.isNull())
            object.insert("logoPNG", none);
        else
            object.remove("logoPNG");
        EXPECT_FALSE(Json::fromValue<CaptureBranding>(object).logoPNG);
    }
    for (const QString& key : fullJson().keys()) {
        if (key == QLatin1String("logoPNG"))
            continue;
        QJsonObject object = fullJson();
        object.remove(key);
        EXPECT_THROW(Json::fromValue<CaptureBranding>(object), KelvError) << key.toStdString();
    }
    struct Case {
        const char* key;
        QJsonValue value;
    };
    const Case wrongTypes[] = {{"position", 4.5}, {"position", "4"},  {"enabled", 1},    {"width", "0.2"},
                               {"color", 0},      {"logoPNG", "***"}, {"logoPNG", true}, {"text", QJsonArray{}}};
    for (const Case& c : wrongTypes) {
        QJsonObject object = fullJson();
        object.insert(c.key, c.value);
        EXPECT_THROW(Json::fromValue<CaptureBranding>(object), KelvError) << c.key;
    }
}

TEST(CaptureBranding, EncodingWritesTheLogoOnlyWhenSetAndRoundTrips)
{
    const CaptureBranding plain;
    EXPECT_FALSE(plain.toJson().contains("logoPNG"));
    EXPECT_EQ(plain.toJson().size(), 8);

    const CaptureBranding full = Json::fromValue<CaptureBranding>(fullJson());
    EXPECT_EQ(full.toJson(), fullJson());
    for (Json::Format format : {Json::Pretty, Json::Compact}) {
        EXPECT_EQ(Json::decode<CaptureBranding>(Json::encode(full, format)), full);
        EXPECT_EQ(Json::decode<CaptureBranding>(Json::encode(plain, format)), plain);
    }
}

TEST(CaptureBranding, NonFiniteNumbersCannotBeEncodedAndEqualNothing)
{
    for (double bad : {nan, inf, -inf}) {
        for (double CaptureBranding::*field :
             {&CaptureBranding::width, &CaptureBranding::opacity, &CaptureBranding::margin}) {
            CaptureBranding b;
            b.*field = bad;
            EXPECT_THROW(Json::encode(b, Json::Compact), KelvError);
        }
    }
    CaptureBranding b;
    b.opacity = nan;
    EXPECT_NE(b, b);
    CaptureBranding withLogo;
    withLogo.logoPNG = QByteArray();
    EXPECT_NE(withLogo, CaptureBranding()) << "an empty logo is not the same as none";
}

} // namespace
