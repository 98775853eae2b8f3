#include "model/json_codec.h"
#include "model/recording_preset.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingPreset, BuiltInPresets)
{
    struct Expected {
        const char* name;
        const char* format;
        bool camera, microphone, systemAudio;
        const char* layout;
        bool clicks;
    };
    const Expected expected[] = {
        {"Portrait tutorial", "portrait", true, true, false, "pip", true},
        {"Screen and webcam", "landscape", true, true, false, "split", true},
        {"Support walkthrough", "landscape", false, true, true, "screen", true},
    };
    const QList<RecordingPreset> first = RecordingPreset::builtIn();
    const QList<RecordingPreset> second = RecordingPreset::builtIn();
    ASSERT_EQ(first.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const RecordingPreset& p = first[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(p.name, QLatin1String(e.name));
        EXPECT_EQ(p.format, QLatin1String(e.format));
        EXPECT_EQ(p.camera, e.camera);
        EXPECT_EQ(p.microphone, e.microphone);
        EXPECT_EQ(p.systemAudio, e.systemAudio);
        EXPECT_EQ(p.layout, QLatin1String(e.layout));
        EXPECT_EQ(p.clicks, e.clicks);
        EXPECT_EQ(p.corner, 3);
        EXPECT_EQ(p.cameraSize, 0);
        EXPECT_EQ(p.clickStyle, QStringLiteral("ripple"));
        EXPECT_EQ(p.clickColor, QStringLiteral("6545EE"));
        EXPECT_EQ(p.clickSize, 1.0);
        EXPECT_FALSE(p.id.isNull());
        EXPECT_NE(p.id, second[i].id);
    }
    EXPECT_NE(first[0].id, first[1].id);
}

TEST(RecordingPreset, NewPresetEncodesAllThirteenMembers)
{
    const RecordingPreset preset(QString(), QStringLiteral("square"), false, true, false, QStringLiteral("pip"), false);
    const QJsonObject json = preset.toJson();
    EXPECT_EQ(json.size(), 13);
    EXPECT_EQ(json.value("corner"), QJsonValue(3));
    EXPECT_EQ(json.value("clickColor"), QJsonValue("6545EE"));
    EXPECT_EQ(json.value("clickStyle"), QJsonValue("ripple"));
    EXPECT_EQ(json.value("cameraSize"), QJsonValue(0));
    EXPECT_EQ(json.value("clickSize"), QJsonValue(1));
    EXPECT_EQ(json.value("name"), QJsonValue(""));
    EXPECT_EQ(json.value("id").toString(), preset.id.toString(QUuid::WithoutBraces).toUpper());
    for (const QString& key : json.keys()) {
        QJsonObject broken = json;
        broken.remove(key);
        EXPECT_THROW(Json::fromValue<RecordingPreset>(broken), KelvError) << key.toStdString();
    }
}

TEST(RecordingPreset, StoredListRoundTripsUnchecked)
{
    RecordingPreset freeCamera(QStringLiteral("Talking head"), QStringLiteral("free"), true, true, false,
                               QStringLiteral("camera"), false);
    freeCamera.corner = 0;
    freeCamera.cameraSize = 0.42;
    freeCamera.clickStyle = QStringLiteral("doubleRing");
    freeCamera.clickColor = QStringLiteral("00AAFF");
    freeCamera.clickSize = 1.5;
    // Raw values are stored as text and not checked: a format this version does not know survives.
    const RecordingPreset future(QStringLiteral("Later"), QStringLiteral("cinema"), false, false, false,
                                 QStringLiteral("grid"), true);
    const QList<RecordingPreset> list{freeCamera, future};
    for (Json::Format format : {Json::Pretty, Json::Compact})
        EXPECT_EQ(Json::decode<QList<RecordingPreset>>(Json::encode(list, format)), list);
}

} // namespace
