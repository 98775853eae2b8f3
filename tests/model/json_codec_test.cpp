#include "model/camera_layout.h"
#include "model/capture_format.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A record using every kind of value the codec knows, written the way real records are.
struct Framing {
    bool fill = false;
    double zoom = 1;

    QJsonObject toJson() const
    {
        JsonWriter w;
        w.put("fill", fill);
        w.put("zoom", zoom);
        return w.object();
    }
    static Framing fromJson(const JsonReader& r) { return {r.required<bool>("fill"), r.required<double>("zoom")}; }
    bool operator==(const Framing&) const = default;
};

struct Sample {
    QUuid id;
    QString name;
    bool flag = false;
    qint64 count = 0;
    int small = 0;
    double ratio = 0;
    float gain = 0;
    Timestamp date;
    QByteArray data;
    QPointF point;
    QSizeF size;
    QRectF rect;
    QList<QPointF> points;
    QMap<QString, Framing> framing;
    CaptureFormat format;
    QList<CameraLayout> layouts;
    std::optional<QString> note;
    std::optional<Framing> inner;
    std::optional<QList<double>> marks;

    QJsonObject toJson() const
    {
        JsonWriter w;
        w.put("id", id);
        w.put("name", name);
        w.put("flag", flag);
        w.put("count", count);
        w.put("small", small);
        w.put("ratio", ratio);
        w.put("gain", gain);
        w.put("date", date);
        w.put("data", data);
        w.put("point", point);
        w.put("size", size);
        w.put("rect", rect);
        w.put("points", points);
        w.put("framing", framing);
        w.put("format", format);
        w.put("layouts", layouts);
        w.putOptional("note", note);
        w.putOptional("inner", inner);
        w.putOptional("marks", marks);
        return w.object();
    }
    static Sample fromJson(const JsonReader& r)
    {
        Sample s;
        s.id = r.required<QUuid>("id");
        s.name = r.required<QString>("name");
        s.flag = r.required<bool>("flag");
        s.count = r.required<qint64>("count");
        s.small = r.required<int>("small");
        s.ratio = r.required<double>("ratio");
        s.gain = r.required<float>("gain");
        s.date = r.required<Timestamp>("date");
        s.data = r.required<QByteArray>("data");
        s.point = r.required<QPointF>("point");
        s.size = r.required<QSizeF>("size");
        s.rect = r.required<QRectF>("rect");
        s.points = r.required<QList<QPointF>>("points");
        s.framing = r.required<QMap<QString, Framing>>("framing");
        s.format = r.required<CaptureFormat>("format");
        s.layouts = r.required<QList<CameraLayout>>("layouts");
        s.note = r.optional<QString>("note");
        s.inner = r.optional<Framing>("inner");
        s.marks = r.optional<QList<double>>("marks");
        return s;
    }
    bool operator==(const Sample&) const = default;
};

Sample populated()
{
    Sample s;
    s.id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    s.name = QStringLiteral("Démo \"quoted\" / ✓");
    s.flag = true;
    s.count = 9007199254740993LL; // not exact as a double
    s.small = -42;
    s.ratio = 0.1 + 0.2;
    s.gain = 0.1f;
    s.date = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 891), Qt::UTC));
    s.data = QByteArray("\x00\x01\xfe\xffPNG", 8);
    s.point = {0.25, -3.5};
    s.size = {1920, 1080};
    s.rect = {0.1, 0.2, 0.3, 0.4};
    s.points = {{0, 0}, {1, 1}};
    s.framing = {{QStringLiteral("pip"), {true, 2.5}}, {QStringLiteral("split"), {false, 1}}};
    s.format = CaptureFormat::social;
    s.layouts = {CameraLayout::screenPip, CameraLayout::pip};
    s.note = QStringLiteral("note");
    s.inner = Framing{true, 3};
    s.marks = QList<double>{1.5, 2.25};
    return s;
}

QJsonObject objectOf(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// A document with one member replaced, for the failure tables.
QByteArray withMember(const QString& key, const QJsonValue& value)
{
    QJsonObject object = populated().toJson();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void expectReadError(const QByteArray& text, const QString& mentions = {})
{
    try {
        Json::decode<Sample>(text);
        ADD_FAILURE() << "decoded: " << text.left(200).constData();
    } catch (const KelvError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("The document cannot be read because"))) << error.what();
        EXPECT_TRUE(error.message().endsWith(QLatin1Char('.'))) << error.what();
        if (!mentions.isEmpty()) {
            EXPECT_TRUE(error.message().contains(mentions)) << error.what();
        }
    }
}

TEST(JsonCodec, FullyPopulatedRecordRoundTripsThroughBothForms)
{
    const Sample original = populated();
    for (Json::Format format : {Json::Pretty, Json::Compact}) {
        const QByteArray text = Json::encode(original, format);
        EXPECT_EQ(Json::decode<Sample>(text), original) << text.constData();
        // Writing again gives the same bytes: nothing drifts through a round trip.
        EXPECT_EQ(Json::encode(Json::decode<Sample>(text), format), text);
    }
}

TEST(JsonCodec, ValuesHaveTheirStoredForms)
{
    const QJsonObject o = objectOf(Json::encode(populated(), Json::Compact));
    EXPECT_EQ(o.value("id").toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(o.value("data").toString(), QStringLiteral("AAH+/1BORwA="));
    EXPECT_EQ(o.value("point").toArray(), (QJsonArray{0.25, -3.5}));
    EXPECT_EQ(o.value("size").toArray(), (QJsonArray{1920, 1080}));
    EXPECT_EQ(o.value("rect").toArray(), (QJsonArray{QJsonArray{0.1, 0.2}, QJsonArray{0.3, 0.4}}));
    EXPECT_EQ(o.value("format").toString(), QStringLiteral("social"));
    EXPECT_EQ(o.value("layouts").toArray(), (QJsonArray{"screenPip", "pip"}));
    EXPECT_EQ(o.value("framing").toObject().keys(), (QStringList{"pip", "split"}));
    // 2026-03-04 05:06:07.891 UTC in seconds since 2001-01-01.
    EXPECT_DOUBLE_EQ(o.value("date").toDouble(), 794293567.891);
    const QByteArray text = Json::encode(populated(), Json::Compact);
    EXPECT_TRUE(text.contains("\"count\":9007199254740993")) << text.constData();
    EXPECT_TRUE(text.contains("\"gain\":0.1,")) << text.constData();
}

TEST(JsonCodec, PrettyFormIsIndentedAndSortedCompactFormHasNoWhiteSpace)
{
    const QByteArray pretty = Json::encode(populated(), Json::Pretty);
    const QList<QByteArray> lines = pretty.split('\n');
    QStringList topKeys;
    for (const QByteArray& line : lines)
        if (line.startsWith("    \"") && !line.startsWith("     "))
            topKeys << QString::fromUtf8(line.mid(5, line.indexOf('"', 5) - 5));
    QStringList sorted = topKeys;
    sorted.sort();
    EXPECT_EQ(topKeys.size(), 19);
    EXPECT_EQ(topKeys, sorted);

    const QByteArray compact = Json::encode(populated(), Json::Compact);
    EXPECT_FALSE(compact.contains('\n'));
    EXPECT_FALSE(compact.contains("\": "));
}

TEST(JsonCodec, ReadersAcceptAnyOrderAndWhiteSpace)
{
    const QByteArray text = "{ \"zoom\" :\n\t2 ,\r\n \"fill\":true }";
    EXPECT_EQ(Json::decode<Framing>(text), (Framing{true, 2}));
}

TEST(JsonCodec, NullOrMissingOptionalIsAbsent)
{
    for (const QJsonValue& value : {QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined)}) {
        QJsonObject object = populated().toJson();
        for (const char* key : {"note", "inner", "marks"}) {
            if (value.isNull())
                object.insert(key, value);
            else
                object.remove(key);
        }
        const Sample decoded = Json::fromValue<Sample>(object);
        EXPECT_FALSE(decoded.note);
        EXPECT_FALSE(decoded.inner);
        EXPECT_FALSE(decoded.marks);
        const QJsonObject rewritten = decoded.toJson();
        EXPECT_FALSE(rewritten.contains("note"));
        EXPECT_FALSE(rewritten.contains("inner"));
        EXPECT_FALSE(rewritten.contains("marks"));
    }
}

TEST(JsonCodec, ExtraMembersAreDroppedOnRewrite)
{
    QJsonObject object = populated().toJson();
    object.insert("futureField", QJsonObject{{"deep", 1}});
    QJsonObject inner = object.value("inner").toObject();
    inner.insert("alsoUnknown", "x");
    object.insert("inner", inner);
    const QByteArray rewritten = Json::encode(Json::fromValue<Sample>(object), Json::Pretty);
    EXPECT_FALSE(rewritten.contains("futureField"));
    EXPECT_FALSE(rewritten.contains("alsoUnknown"));
    EXPECT_EQ(objectOf(rewritten), populated().toJson());
}

TEST(JsonCodec, LowerCaseUuidIsReadAndWrittenBackUpperCase)
{
    const Sample decoded = Json::decode<Sample>(withMember("id", "6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_EQ(decoded.id, populated().id);
    EXPECT_TRUE(Json::encode(decoded, Json::Compact).contains("\"6F9619FF-8B86-D011-B42D-00C04FC964FF\""));
}

TEST(JsonCodec, TimestampsAreSecondsSince2001WithFraction)
{
    struct Case {
        double seconds;
        QDateTime instant;
    };
    const Case cases[] = {
        {0, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)},
        {1.25, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 250), Qt::UTC)},
        {-86400.5, QDateTime(QDate(2000, 12, 30), QTime(23, 59, 59, 500), Qt::UTC)},
        {794293567.891, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 891), Qt::UTC)},
        // Shown to the nearest millisecond.
        {1.2346, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 235), Qt::UTC)},
        {-0.0004, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)},
    };
    for (const Case& c : cases) {
        const Sample decoded = Json::decode<Sample>(withMember("date", c.seconds));
        EXPECT_EQ(decoded.date.toDateTime(), c.instant) << c.seconds;
        EXPECT_EQ(decoded.date.toDateTime().timeSpec(), Qt::UTC);
    }
    // A local-time value is stored as the same instant.
    EXPECT_EQ(Timestamp::fromDateTime(populated().date.toDateTime().toLocalTime()), populated().date);
}

TEST(JsonCodec, TimestampsKeepTheStoredNumberExactly)
{
    const double stored[] = {1.2344, -0.0004, 794293567.8912345,      0.1 + 0.2, 5e-324,
                             -1e300, 1e300,   1.7976931348623157e308, 0.0};
    for (const double seconds : stored) {
        const QByteArray once = Json::encode(Json::decode<Sample>(withMember("date", seconds)), Json::Compact);
        const Sample decoded = Json::decode<Sample>(once);
        EXPECT_EQ(decoded.date.secondsSinceReference(), seconds) << seconds;
        EXPECT_EQ(objectOf(once).value("date").toDouble(), seconds) << seconds;
        EXPECT_EQ(Json::encode(decoded, Json::Compact), once) << seconds;
        EXPECT_TRUE(decoded.date.toDateTime().isValid()) << seconds;
    }
    // Instants a fraction of a millisecond apart are different instants, in order.
    EXPECT_NE(Timestamp(1.2344), Timestamp(1.2341));
    EXPECT_LT(Timestamp(1.2341), Timestamp(1.2344));
}

TEST(JsonCodec, IntegersAcceptWholeNumbersOnly)
{
    EXPECT_EQ(Json::decode<Sample>(withMember("count", 7.0)).count, 7);
    EXPECT_EQ(Json::decode<Sample>(withMember("count", -12)).count, -12);
    EXPECT_EQ(Json::decode<Sample>(withMember("count", std::numeric_limits<qint64>::max())).count,
              std::numeric_limits<qint64>::max());
    expectReadError(withMember("count", 7.5), QStringLiteral("\"count\" is not a whole number"));
    expectReadError(withMember("count", 1e20), QStringLiteral("\"count\" is too large a number"));
    expectReadError(withMember("small", qint64(1) << 40), QStringLiteral("\"small\" is too large a number"));
    expectReadError(withMember("count", "7"), QStringLiteral("\"count\" is not a number"));
    expectReadError(withMember("gain", 1e300), QStringLiteral("\"gain\" is too large a number"));
}

TEST(JsonCodec, NonFiniteNumbersAnywhereRefuseToEncode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        void (*spoil)(Sample&, double);
    };
    const Case cases[] = {
        {"\"ratio\"", [](Sample& s, double v) { s.ratio = v; }},
        {"\"gain\"", [](Sample& s, double v) { s.gain = float(v); }},
        {"\"point\"", [](Sample& s, double v) { s.point.setY(v); }},
        {"\"size\"", [](Sample& s, double v) { s.size.setWidth(v); }},
        {"\"rect\"", [](Sample& s, double v) { s.rect.setHeight(v); }},
        {"\"points[1]\"", [](Sample& s, double v) { s.points[1].setX(v); }},
        {"\"framing.pip.zoom\"", [](Sample& s, double v) { s.framing[QStringLiteral("pip")].zoom = v; }},
        {"\"inner.zoom\"", [](Sample& s, double v) { s.inner->zoom = v; }},
        {"\"marks[2]\"", [](Sample& s, double v) { s.marks->append(v); }},
    };
    for (const Case& c : cases) {
        for (double bad : {nan, inf, -inf}) {
            Sample s = populated();
            c.spoil(s, bad);
            for (Json::Format format : {Json::Pretty, Json::Compact}) {
                try {
                    const QByteArray text = Json::encode(s, format);
                    ADD_FAILURE() << c.name << " encoded as " << text.constData();
                } catch (const KelvError& error) {
                    EXPECT_TRUE(error.message().startsWith(QStringLiteral("The document cannot be saved because")));
                    EXPECT_TRUE(error.message().contains(QLatin1String(c.name))) << error.what();
                }
            }
        }
    }
}

TEST(JsonCodec, NonFiniteDateRefusesToEncode)
{
    Sample s = populated();
    s.date = Timestamp(std::numeric_limits<double>::infinity());
    try {
        Json::encode(s, Json::Compact);
        ADD_FAILURE();
    } catch (const KelvError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("The document cannot be saved because the value at \"date\" is not a finite number."));
    }
}

TEST(JsonCodec, WriteRefusesNonFiniteNumbersInHandBuiltValues)
{
    const QJsonObject object{{"list", QJsonArray{1, QJsonObject{{"x", std::nan("")}}}}};
    try {
        Json::write(object, Json::Compact);
        ADD_FAILURE();
    } catch (const KelvError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("\"list[1].x\""))) << error.what();
    }
}

TEST(JsonCodec, ErrorsNameTheBrokenValue)
{
    QJsonObject object = populated().toJson();
    QJsonObject framing = object.value("framing").toObject();
    framing.insert("split", QJsonObject{{"fill", false}, {"zoom", "big"}});
    object.insert("framing", framing);
    expectReadError(QJsonDocument(object).toJson(), QStringLiteral("\"framing.split.zoom\" is not a number"));
    expectReadError(withMember("layouts", QJsonArray{"pip", "Split"}),
                    QStringLiteral("\"layouts[1]\" holds \"Split\", which is not one of its known values"));
    expectReadError(withMember("points", QJsonArray{QJsonArray{0, 0}, QJsonArray{1}}),
                    QStringLiteral("\"points[1]\" does not hold exactly two values"));
}

TEST(JsonCodec, BrokenMembersFailTheWholeDocument)
{
    struct Case {
        const char* key;
        QJsonValue value; // Undefined removes the member
    };
    const Case cases[] = {
        {"name", QJsonValue::Undefined},
        {"name", QJsonValue::Null},
        {"name", 5},
        {"flag", 1},
        {"flag", "true"},
        {"ratio", "0.5"},
        {"ratio", true},
        {"id", "6F9619FF8B86D011B42D00C04FC964FF"},
        {"id", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
        {"id", "6F9619FF-8B86-D011-B42D-00C04FC964F"},
        {"id", "6F9619FF-8B86-D011-B42D-00C04FC964FG"},
        {"id", "6F9619FF-8B86-D011-B42D_00C04FC964FF"},
        {"id", "6F9619FF-8B86-D011-B42D-00C04FC964F\u00e9"},
        {"id", ""},
        {"date", "2026-03-04"},
        {"data", "AAH+/1BORw"},
        {"data", "AAH+/1BO\nRw=="},
        {"data", "AAH-_1BORw=="},
        {"data", "AAH+/1BORw=\u00e9"},
        {"data", 12},
        {"point", QJsonArray{1, 2, 3}},
        {"point", QJsonArray{1, "2"}},
        {"point", QJsonObject{{"x", 1}, {"y", 2}}},
        {"size", QJsonArray{}},
        {"rect", QJsonArray{1, 2, 3, 4}},
        {"rect", QJsonArray{QJsonArray{1, 2}}},
        {"points", QJsonArray{QJsonArray{0, 0}, QJsonValue::Null}},
        {"framing", QJsonArray{}},
        {"framing", QJsonObject{{"pip", QJsonObject{{"fill", true}}}}},
        {"format", "Free"},
        {"format", "free "},
        {"format", 0},
        {"layouts", "pip"},
        {"inner", QJsonArray{}},
        {"inner", QJsonObject{{"zoom", 1}}},
        {"marks", QJsonArray{1, QJsonValue::Null}},
        {"note", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        expectReadError(withMember(c.key, c.value), QStringLiteral("\"%1").arg(QLatin1String(c.key)));
    }
}

TEST(JsonCodec, MalformedDocumentsFailCleanly)
{
    const QByteArray valid = Json::encode(populated(), Json::Compact);
    const QByteArray cases[] = {
        "",
        " ",
        "null",
        "\"text\"",
        "42",
        "[]",
        "[{}]",
        "{",
        "{\"id\":",
        "{\"name\":\"unterminated}",
        "{\"ratio\":1e400}",
        "{\"ratio\":-}",
        "{\"a\":1,}",
        "{'single':1}",
        valid.left(valid.size() / 2),
        valid.left(valid.size() - 1),
        valid + "}",
        valid + "garbage",
        QByteArray("\xef\xbb\xbf\xff\xfe", 5),
        QByteArray(100000, '[') + QByteArray(100000, ']'),
        "{\"x\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}",
    };
    for (const QByteArray& text : cases)
        expectReadError(text);
    EXPECT_THROW(Json::decode<QList<Sample>>("{}"), KelvError);
    EXPECT_THROW(Json::decode<QList<Sample>>("[1]"), KelvError);
}

TEST(JsonCodec, ListsOfRecordsAreArrayDocuments)
{
    const QList<Sample> list{populated(), populated()};
    const QByteArray text = Json::encode(list, Json::Compact);
    EXPECT_TRUE(text.startsWith('['));
    EXPECT_EQ(Json::decode<QList<Sample>>(text), list);
    EXPECT_TRUE(Json::decode<QList<Sample>>("[]").isEmpty());
}

// Random damage to a valid document: decoding either succeeds or reports a KelvError.
// Anything else (a crash, another exception, a sanitizer report) is a fault.
TEST(JsonCodec, RandomlyDamagedDocumentsNeverCrash)
{
    const QByteArray valid = Json::encode(QList<Sample>{populated(), populated()}, Json::Pretty);
    static const char characters[] = "{}[]\":,.-+eE0123456789truefalsnul \n\\/AZaz\x00\xff\xc3";
    const QByteArray alphabet(characters, sizeof(characters) - 1);
    QRandomGenerator random(20240601);
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = valid;
        const int edits = 1 + random.bounded(4);
        for (int e = 0; e < edits; ++e) {
            const int at = random.bounded(int(text.size()));
            switch (random.bounded(4)) {
            case 0:
                text[at] = alphabet[random.bounded(int(alphabet.size()))];
                break;
            case 1:
                text.remove(at, 1 + random.bounded(8));
                break;
            case 2:
                text.insert(at, alphabet[random.bounded(int(alphabet.size()))]);
                break;
            case 3:
                text.truncate(at);
                break;
            }
            if (text.isEmpty())
                break;
        }
        try {
            Json::decode<QList<Sample>>(text);
            ++decoded;
        } catch (const KelvError& error) {
            ASSERT_FALSE(error.message().isEmpty());
        }
    }
    // Some damage is harmless (white space, a digit in a number); most is not.
    EXPECT_GT(decoded, 0);
    EXPECT_LT(decoded, 3000);
}

} // namespace
