#include "guide_fixtures.h"
#include "guides/step_guide.h"
#include "model/json_codec.h"
#include "support/thrown_message.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QJsonObject objectOf(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

StepGuide decoded(const QByteArray& text)
{
    return Json::decode<StepGuide>(text);
}

const char* const stepId = "0F8FAD5B-D9CB-469F-A165-70867728950E";

TEST(StepGuideFile, ANewGuideHasTheDefaults)
{
    const StepGuide guide;
    EXPECT_EQ(guide.title, "Untitled guide");
    EXPECT_TRUE(guide.steps.isEmpty());
    EXPECT_FALSE(guide.marker || guide.createdAt || guide.author || guide.brandName || guide.introduction
                 || guide.logoPNG || guide.showDate);
    EXPECT_EQ(guide.markerStyle(), (GuideMarkerStyle{"6048D9", "circle", 1.0}));

    const GuideStep a(QStringLiteral("Click Save"), QByteArray("x"), {0.25, 0.75});
    const GuideStep b(QStringLiteral("Click Save"), QByteArray("x"), {0.25, 0.75});
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isNull());
    EXPECT_FALSE(a.actionEvidence || a.generatedInstruction);
}

TEST(StepGuideFile, TitleAndStepsOnlyGiveExactlyThoseTwoKeys)
{
    const StepGuide guide = decoded(R"({"title":"Setup","steps":[]})");
    EXPECT_EQ(guide.title, "Setup");
    EXPECT_TRUE(guide.steps.isEmpty());
    EXPECT_FALSE(guide.marker);
    EXPECT_EQ(guide.markerStyle(), GuideMarkerStyle());
    EXPECT_FALSE(guide.createdAt || guide.author || guide.brandName || guide.introduction || guide.logoPNG
                 || guide.showDate);

    const QByteArray written = Json::encode(guide, Json::Compact);
    EXPECT_EQ(objectOf(written).keys(), (QStringList{"steps", "title"}));
    EXPECT_FALSE(written.contains('\n'));
    EXPECT_FALSE(written.contains("null"));
}

TEST(StepGuideFile, EveryFieldSurvivesARoundTrip)
{
    StepGuide guide;
    guide.title = QStringLiteral("Réglages & <tout> \"ça\"");
    guide.marker = GuideMarkerStyle{"112233", "square", 1.35};
    guide.createdAt = Timestamp(789012345.123456789);
    guide.author = QStringLiteral("Ana");
    guide.brandName = QString();
    guide.introduction = QStringLiteral("Two\nlines");
    guide.logoPNG = GuideFixtures::pngOf(20, 10);
    guide.showDate = false;
    GuideStep full = GuideFixtures::step(QStringLiteral("Click “OK”"), {0.125, 1.0});
    full.actionEvidence = QStringLiteral("Clicked button OK in window Settings");
    full.generatedInstruction = true;
    GuideStep bare = GuideFixtures::step(QString(), {0, 0});
    guide.steps = {full, bare};

    const QByteArray written = Json::encode(guide, Json::Compact);
    const StepGuide back = decoded(written);
    EXPECT_EQ(back, guide);
    EXPECT_EQ(back.createdAt->secondsSinceReference(), 789012345.123456789);
    EXPECT_EQ(back.brandName, QString()); // present but empty stays present

    const QJsonObject object = objectOf(written);
    EXPECT_EQ(object.keys(), (QStringList{"author", "brandName", "createdAt", "introduction", "logoPNG", "marker",
                                          "showDate", "steps", "title"}));
    EXPECT_EQ(object["showDate"], QJsonValue(false));
    EXPECT_EQ(object["logoPNG"].toString(), QString::fromLatin1(guide.logoPNG->toBase64()));
    const QJsonObject first = object.value("steps").toArray().at(0).toObject();
    EXPECT_EQ(first.keys(), (QStringList{"actionEvidence", "click", "generatedInstruction", "id", "imagePNG",
                                         "instruction"}));
    EXPECT_EQ(first["id"].toString(), full.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(first["click"], QJsonValue(QJsonArray{0.125, 1.0}));
    EXPECT_EQ(object.value("steps").toArray().at(1).toObject().keys(),
              (QStringList{"click", "id", "imagePNG", "instruction"}));
}

TEST(StepGuideFile, ReadsLowerCaseIdsNullOptionalsAndUnknownKeys)
{
    const QByteArray text = QByteArray(R"({"title":"T","extra":{"a":1},"author":null,"marker":null,"showDate":null,
        "createdAt":1.5,"steps":[{"id":")") + QByteArray(stepId).toLower() + R"(","instruction":"Go",
        "imagePNG":"AAEC","click":[0.5,0.25],"actionEvidence":null,"generatedInstruction":false,"more":true}]})";
    const StepGuide guide = decoded(text);
    ASSERT_EQ(guide.steps.size(), 1);
    EXPECT_EQ(guide.steps[0].id, QUuid::fromString(QLatin1String(stepId)));
    EXPECT_EQ(guide.steps[0].imagePNG, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(guide.steps[0].click, QPointF(0.5, 0.25));
    EXPECT_FALSE(guide.author || guide.marker || guide.showDate || guide.steps[0].actionEvidence);
    EXPECT_EQ(guide.createdAt, Timestamp(1.5));
    // Written back in upper case.
    EXPECT_TRUE(Json::encode(guide, Json::Compact).contains(stepId));
}

TEST(StepGuideFile, FalseFlagsAgainstAbsentOnes)
{
    StepGuide guide;
    EXPECT_TRUE(guide.showsDate());
    guide.showDate = true;
    EXPECT_TRUE(guide.showsDate());
    guide.showDate = false;
    EXPECT_FALSE(guide.showsDate());
    // An explicit false is kept in the file: it is what hides the date.
    EXPECT_EQ(objectOf(Json::encode(guide, Json::Compact))["showDate"], QJsonValue(false));

    GuideStep step = GuideFixtures::step(QStringLiteral("x"));
    EXPECT_FALSE(step.isDraft());
    step.generatedInstruction = false;
    EXPECT_FALSE(step.isDraft());
    step.generatedInstruction = true;
    EXPECT_TRUE(step.isDraft());
}

TEST(StepGuideFile, ABrokenFileIsRefusedWhole)
{
    const QString good = QStringLiteral(
        R"({"title":"T","marker":{"color":"6048D9","design":"circle","scale":1},"createdAt":3,"logoPNG":"AAEC",
        "steps":[{"id":"%1","instruction":"Go","imagePNG":"AAEC","click":[0.5,0.5]}]})").arg(QLatin1String(stepId));
    ASSERT_NO_THROW(decoded(good.toUtf8()));
    struct Case {
        const char* name;
        QString from;
        QString to;
        const char* message;
    };
    const QString id = QStringLiteral(R"("id":"%1",)").arg(QLatin1String(stepId));
    const Case cases[] = {
        {"no title", R"("title":"T",)", "", "The document cannot be read because the value at \"title\" is missing."},
        {"no steps", R"("steps":)", R"("stepz":)",
         "The document cannot be read because the value at \"steps\" is missing."},
        {"no id", id, "", "The document cannot be read because the value at \"steps[0].id\" is missing."},
        {"no instruction", R"("instruction":"Go",)", "",
         "The document cannot be read because the value at \"steps[0].instruction\" is missing."},
        {"no image", R"("imagePNG":"AAEC",)", "",
         "The document cannot be read because the value at \"steps[0].imagePNG\" is missing."},
        {"no click", R"(,"click":[0.5,0.5])", "",
         "The document cannot be read because the value at \"steps[0].click\" is missing."},
        {"title a number", R"("title":"T")", R"("title":7)", "The document cannot be read because the value at \"title\" is not text."},
        {"steps a text", R"("steps":[)", R"("steps":"x","old":[)",
         "The document cannot be read because the value at \"steps\" is not a list."},
        {"instruction null", R"("instruction":"Go")", R"("instruction":null)",
         "The document cannot be read because the value at \"steps[0].instruction\" is empty (null)."},
        {"date text", R"("createdAt":3)", R"("createdAt":"today")",
         "The document cannot be read because the value at \"createdAt\" is not a number."},
        {"showDate text", R"("createdAt":3)", R"("createdAt":3,"showDate":"no")",
         "The document cannot be read because the value at \"showDate\" is not true or false."},
        {"author number", R"("createdAt":3)", R"("createdAt":3,"author":5)",
         "The document cannot be read because the value at \"author\" is not text."},
        {"malformed id", stepId, "0F8FAD5B-D9CB-469F-A165-70867728950",
         "The document cannot be read because the value at \"steps[0].id\" is not a valid identifier."},
        {"bad base64", R"("imagePNG":"AAEC")", R"("imagePNG":"AA*C")",
         "The document cannot be read because the value at \"steps[0].imagePNG\" is not valid Base64 data."},
        {"bad logo base64", R"("logoPNG":"AAEC")", R"("logoPNG":"AAE")",
         "The document cannot be read because the value at \"logoPNG\" is not valid Base64 data."},
        {"one-number click", "[0.5,0.5]", "[0.5]",
         "The document cannot be read because the value at \"steps[0].click\" does not hold exactly two values."},
        {"text click", "[0.5,0.5]", R"([0.5,"a"])",
         "The document cannot be read because the value at \"steps[0].click[1]\" is not a number."},
        {"marker without scale", R"(,"scale":1)", "",
         "The document cannot be read because the value at \"marker.scale\" is missing."},
        {"marker without colour", R"("color":"6048D9",)", "",
         "The document cannot be read because the value at \"marker.color\" is missing."},
        {"marker a list", R"("marker":{"color":"6048D9","design":"circle","scale":1})", R"("marker":[1])",
         "The document cannot be read because the value at \"marker\" is not an object."},
        {"flag a number", R"("click":[0.5,0.5])", R"("click":[0.5,0.5],"generatedInstruction":1)",
         "The document cannot be read because the value at \"steps[0].generatedInstruction\" is not true or false."},
        {"not json", R"("title":"T",)", R"("title":"T" )", nullptr},
    };
    for (const Case& c : cases) {
        QString text = good;
        ASSERT_TRUE(text.contains(c.from)) << c.name;
        text.replace(c.from, c.to);
        const auto message = thrownMessage([&] { decoded(text.toUtf8()); });
        ASSERT_TRUE(message) << c.name;
        if (c.message) {
            EXPECT_EQ(*message, QString::fromUtf8(c.message)) << c.name;
        }
    }
}

} // namespace
