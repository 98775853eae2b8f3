#include "platform/memory_defaults.h"
#include "platform/settings_defaults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace {

// Both back ends, so every case runs against each of them.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<Defaults>(const QString& dir)> make;
};

void PrintTo(const Backend& b, std::ostream* os)
{
    *os << b.name;
}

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

// As many screenshot records as make the value large.
QJsonArray manyRecords(int count, const QString& name = "Shot")
{
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(QJsonObject{{"id", QString::number(i)}, {"name", name + QString::number(i)}, {"width", 1280}});
    return records;
}

QByteArray compact(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

ino_t inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class SettingsFileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString ini = dir.filePath("Kelvoran.ini");
    QByteArray iniBytes() const
    {
        QFile file(ini);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(SettingsFileTest, LargeJsonValuesLiveInTheirOwnFileAndTheSettingsStaySmall)
{
    const QString longKey = "screenshotFiles.v1./home/ann/" + QString(300, 'a') + "/one";
    const QString otherLongKey = "screenshotFiles.v1./home/ann/" + QString(300, 'a') + "/two";
    const QJsonArray records = manyRecords(1000);
    {
        SettingsDefaults defaults(ini);
        defaults.setJson(pathKey, records);
        defaults.setJson(longKey, manyRecords(200, "One"));
        defaults.setJson(otherLongKey, manyRecords(200, "Two"));
        defaults.setJson("shortcut.1", QJsonObject{{"key", 19}});
        defaults.setString("captureTarget", "window");
        ASSERT_TRUE(defaults.sync());
        EXPECT_EQ(QFileInfo(defaults.valueFile(pathKey)).path(), dir.filePath("Kelvoran.values"));
        QFile own(defaults.valueFile(pathKey));
        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(own.readAll(), compact(records)) << "the value file holds exactly the JSON value";
    }
    EXPECT_LT(iniBytes().size(), 200) << iniBytes().toStdString();
    EXPECT_TRUE(iniBytes().contains("shortcut.1")) << "small values stay in the settings file";

    SettingsDefaults reopened(ini);
    EXPECT_EQ(reopened.json(pathKey), QJsonValue(records));
    EXPECT_EQ(reopened.json(longKey), QJsonValue(manyRecords(200, "One")));
    EXPECT_EQ(reopened.json(otherLongKey), QJsonValue(manyRecords(200, "Two")));
    EXPECT_EQ(reopened.json("shortcut.1").toObject().value("key").toInt(), 19);
    EXPECT_EQ(reopened.string("captureTarget"), "window");

    // A value that shrinks keeps its file; one replaced by a plain value or removed loses it.
    reopened.setJson(pathKey, QJsonArray{1});
    EXPECT_EQ(reopened.json(pathKey), QJsonValue(QJsonArray{1}));
    reopened.setString(longKey, "plain");
    reopened.remove(otherLongKey);
    ASSERT_TRUE(reopened.sync());
    EXPECT_FALSE(QFile::exists(reopened.valueFile(longKey)));
    EXPECT_FALSE(QFile::exists(reopened.valueFile(otherLongKey)));
    SettingsDefaults third(ini);
    EXPECT_EQ(third.json(pathKey), QJsonValue(QJsonArray{1}));
    EXPECT_EQ(third.string(longKey), "plain");
    EXPECT_FALSE(third.contains(otherLongKey));
}

TEST_F(SettingsFileTest, AValueHeldInAnOlderSettingsFileIsReadAndMovedOutOnTheNextWrite)
{
    const QJsonArray old = manyRecords(500, "Old");
    {
        QSettings legacy(ini, QSettings::IniFormat);
        legacy.setValue(QString::fromLatin1(QUrl::toPercentEncoding(pathKey)), QString::fromUtf8(compact(old)));
    }
    ASSERT_GT(iniBytes().size(), 10000);
    SettingsDefaults defaults(ini);
    EXPECT_EQ(defaults.json(pathKey), QJsonValue(old));

    const QJsonArray newer = manyRecords(501, "New");
    defaults.setJson(pathKey, newer);
    ASSERT_TRUE(defaults.sync());
    EXPECT_LT(iniBytes().size(), 200);
    EXPECT_EQ(SettingsDefaults(ini).json(pathKey), QJsonValue(newer));
}

TEST_F(SettingsFileTest, WritingWhatIsAlreadyStoredTouchesNoFile)
{
    SettingsDefaults defaults(ini);
    defaults.setJson(pathKey, manyRecords(300));
    defaults.setString("captureTarget", "window");
    defaults.setJson("shortcut.1", QJsonObject{{"key", 19}});
    ASSERT_TRUE(defaults.sync());
    const ino_t settingsFile = inode(ini);
    const ino_t valueFile = inode(defaults.valueFile(pathKey));

    SettingsDefaults again(ini);
    again.setJson(pathKey, manyRecords(300));
    again.setString("captureTarget", "window");
    again.setJson("shortcut.1", QJsonObject{{"key", 19}});
    ASSERT_TRUE(again.sync());
    EXPECT_EQ(inode(ini), settingsFile);
    EXPECT_EQ(inode(again.valueFile(pathKey)), valueFile);

    again.setJson(pathKey, manyRecords(301));
    ASSERT_TRUE(again.sync());
    EXPECT_NE(inode(again.valueFile(pathKey)), valueFile) << "a changed value is written";
}

TEST_F(SettingsFileTest, AValueThatCannotBeWrittenKeepsTheOldOneAndSyncSaysSo)
{
    SettingsDefaults defaults(ini);
    defaults.setJson(pathKey, QJsonArray{1, 2});
    ASSERT_TRUE(defaults.sync());
    // The folder for value files cannot be made.
    QFile blocker(dir.filePath("Kelvoran.values"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    defaults.setJson(pathKey, manyRecords(300));
    EXPECT_FALSE(defaults.sync());
    EXPECT_EQ(SettingsDefaults(ini).json(pathKey), QJsonValue(QJsonArray{1, 2}));
    EXPECT_TRUE(defaults.sync()) << "a failure is reported once";
}

} // namespace
