#include "platform/memory_defaults.h"
#include "platform/settings_defaults.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Both back ends, so every case runs against each of them.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<Defaults>(const QString& dir)> make;
};

void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

const Backend backends[] = {
    {"memory", [](const QString&) { return std::make_unique<MemoryDefaults>(); }},
    {"settings", [](const QString& dir) { return std::make_unique<SettingsDefaults>(dir + "/k.conf"); }},
};

class DefaultsTest : public testing::TestWithParam<Backend> {
protected:
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults = GetParam().make(dir.path());
};

const QString pathKey = QStringLiteral("screenshotFiles.v1./home/ann/My Captures/Kelvoran");

TEST_P(DefaultsTest, ValuesReadBackExactly)
{
    defaults->setBool("showCursor", false);
    defaults->setInteger("countdown", -7);
    defaults->setInteger("big", std::numeric_limits<qint64>::max());
    defaults->setReal("volume", 0.1);
    defaults->setReal("tiny", 5e-324);
    defaults->setString("captureTarget", "window");
    defaults->setString("odd", "a=b;c\\d\n\"e\" é 😀");
    defaults->setString("empty", "");

    EXPECT_FALSE(defaults->boolean("showCursor"));
    EXPECT_EQ(defaults->integer("countdown"), -7);
    EXPECT_EQ(defaults->integer("big"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(defaults->real("volume"), 0.1);
    EXPECT_EQ(defaults->real("tiny"), 5e-324);
    EXPECT_EQ(defaults->string("captureTarget"), "window");
    EXPECT_EQ(defaults->string("odd"), QString::fromUtf8("a=b;c\\d\n\"e\" é 😀"));
    EXPECT_TRUE(defaults->contains("empty"));
    EXPECT_EQ(defaults->string("empty"), "");
}

TEST_P(DefaultsTest, KeysWithSlashesDotsAndSpacesStayDistinct)
{
    // QSettings would read "/" as a group and fold "a//b" into "a/b".
    const QString keys[] = {pathKey, pathKey + "/", "a/b", "a//b", "a\\b", "a.b", "a b", "a%2Fb", "shortcut.0"};
    int n = 0;
    for (const QString& key : keys)
        defaults->setInteger(key, ++n);
    n = 0;
    for (const QString& key : keys)
        EXPECT_EQ(defaults->integer(key), ++n) << key.toStdString();
}

TEST_P(DefaultsTest, JsonValuesRoundTrip)
{
    const QJsonArray records{QJsonObject{{"id", "6F1C"}, {"favorite", true}, {"width", 1280}}};
    defaults->setJson(pathKey, records);
    defaults->setJson("shortcut.1", QJsonObject{{"key", 19}, {"modifiers", 6144}, {"label", "⌃⌥2"}});
    defaults->setJson("scalar", 2.5);

    EXPECT_EQ(defaults->json(pathKey), QJsonValue(records));
    EXPECT_EQ(defaults->json("shortcut.1").toObject().value("label").toString(), QString::fromUtf8("⌃⌥2"));
    EXPECT_EQ(defaults->json("scalar").toDouble(), 2.5);
    EXPECT_TRUE(defaults->json("missing").isNull());
    defaults->setString("broken", "{not json");
    EXPECT_TRUE(defaults->json("broken").isNull());
}

TEST_P(DefaultsTest, RegisteredDefaultsAnswerUntilAValueIsStored)
{
    defaults->registerDefaults({{"showCursor", true}, {"countdown", 3}, {"captureTarget", "region"}});
    EXPECT_TRUE(defaults->boolean("showCursor"));
    EXPECT_EQ(defaults->integer("countdown"), 3);
    EXPECT_EQ(defaults->string("captureTarget"), "region");
    EXPECT_FALSE(defaults->contains("countdown"));

    defaults->setBool("showCursor", false);
    defaults->setInteger("countdown", 0);
    EXPECT_FALSE(defaults->boolean("showCursor"));
    EXPECT_EQ(defaults->integer("countdown"), 0);

    defaults->remove("countdown");
    EXPECT_EQ(defaults->integer("countdown"), 3);
    // Unregistered and absent: the type's zero value.
    EXPECT_FALSE(defaults->boolean("nothing"));
    EXPECT_EQ(defaults->string("nothing"), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, DefaultsTest, testing::ValuesIn(backends),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsDefaults, ValuesSurviveReopeningTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/k.conf";
    {
        SettingsDefaults defaults(file);
        defaults.setJson(pathKey, QJsonArray{1, 2});
        defaults.setReal("volume", 0.30000000000000004);
        defaults.setBool("flag", true);
        defaults.sync();
    }
    SettingsDefaults reopened(file);
    EXPECT_EQ(reopened.json(pathKey), QJsonValue(QJsonArray{1, 2}));
    EXPECT_EQ(reopened.real("volume"), 0.30000000000000004);
    EXPECT_TRUE(reopened.boolean("flag"));
}

} // namespace
