#include "model/click_effects.h"
#include "model/click_timeline.h"
#include "model/json_codec.h"
#include "model/recorded_click.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

QList<double> timesOf(std::span<const RecordedClick> clicks)
{
    QList<double> times;
    for (const RecordedClick& click : clicks)
        times << click.time;
    return times;
}

TEST(ClickTimeline, ActiveClicks)
{
    QList<RecordedClick> clicks;
    for (double time : {1.0, 1.5, 2.0, 3.0})
        clicks.append({time, 0.5, 0.5, 0});
    struct Case {
        double t;
        QList<double> visible;
    };
    const Case cases[] = {
        {2.0, {1.5, 2.0}}, {1.6, {1.0, 1.5}}, {0.5, {}}, {2.6, {2.0}}, {1.0, {1.0}}, // created exactly now
        {3.6, {3.0}},                                                                // exactly 0.6 s old
        {3.6000001, {}},   {100, {}},         {-5, {}},  {nan, {}},    {inf, {}},    {-inf, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timesOf(ClickTimeline::activeClicks(clicks, c.t)), c.visible) << c.t;

    const std::span<const RecordedClick> view = ClickTimeline::activeClicks(clicks, 2.0);
    EXPECT_EQ(view.data(), clicks.constData() + 1) << "a view into the list, not a copy";
    EXPECT_TRUE(ClickTimeline::activeClicks({}, 1).empty());
    EXPECT_EQ(ClickTimeline::effectDuration, 0.6);
}

TEST(ClickTimeline, ActiveClicksOfManyEqualAndDenseTimes)
{
    QList<RecordedClick> clicks;
    for (int i = 0; i < 1000; ++i)
        clicks.append({i * 0.01, 0, 0, 0});
    // 0.6 s back from 5.0 covers 4.40 ... 5.00; compare with a plain scan.
    for (double t : {0.0, 0.3, 5.0, 9.99, 10.5}) {
        QList<double> expected;
        for (const RecordedClick& click : clicks)
            if (t - 0.6 <= click.time && click.time <= t)
                expected << click.time;
        EXPECT_EQ(timesOf(ClickTimeline::activeClicks(clicks, t)), expected) << t;
    }
}

TEST(ClickTimeline, RecordingTime)
{
    struct Case {
        const char* name;
        bool paused;
        double event, origin, pausedTotal, lastResume;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"after a resume", false, 112, 100, 5, 110, 7},
        {"during the pause that ended at 110", false, 108, 100, 5, 110, std::nullopt},
        {"while paused", true, 112, 100, 5, 110, std::nullopt},
        {"never paused", false, 103.5, 100, 0, 0, 3.5},
        {"at the start", false, 100, 100, 0, 0, 0},
        {"before the start", false, 99.9, 100, 0, 0, std::nullopt},
        {"exactly at the resume", false, 110, 100, 5, 110, 5},
        {"negative paused total", false, 112, 100, -1, 0, std::nullopt},
        {"pauses longer than elapsed", false, 112, 100, 20, 0, std::nullopt},
        {"event not finite", false, nan, 100, 0, 0, std::nullopt},
        {"event infinite", false, inf, 100, 0, 0, std::nullopt},
        {"start not finite", false, 112, nan, 0, 0, std::nullopt},
        {"paused total not finite", false, 112, 100, inf, 0, std::nullopt},
        {"resume unknown", false, 112, 100, 0, nan, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClickTimeline::recordingTime(c.paused, c.event, c.origin, c.pausedTotal, c.lastResume), c.expected)
            << c.name;
}

TEST(ClickTimeline, NormalizedPoint)
{
    const QRectF captured(100, 50, 400, 200);
    struct Case {
        QPointF point;
        QRectF rect;
        std::optional<QPointF> expected;
    };
    const Case cases[] = {
        {{100, 50}, captured, QPointF(0, 0)},
        {{300, 100}, captured, QPointF(0.5, 0.25)},
        {{499.9, 249.9}, captured, QPointF(399.9 / 400, 199.9 / 200)},
        {{500, 100}, captured, std::nullopt},
        {{300, 250}, captured, std::nullopt},
        {{99.9, 100}, captured, std::nullopt},
        {{300, nan}, captured, std::nullopt},
        {{inf, 100}, captured, std::nullopt},
        {{0, 0}, QRectF(0, 0, 0, 10), std::nullopt},
        {{0, 0}, QRectF(), std::nullopt},
        {{0, 0}, QRectF(0, 0, nan, 10), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QPointF> p = ClickTimeline::normalizedPoint(c.point, c.rect);
        ASSERT_EQ(p.has_value(), c.expected.has_value()) << c.point.x() << "," << c.point.y();
        if (p) {
            EXPECT_DOUBLE_EQ(p->x(), c.expected->x());
            EXPECT_DOUBLE_EQ(p->y(), c.expected->y());
        }
    }
}

TEST(ClickStyle, CasesAndTitles)
{
    EXPECT_EQ(ClickStyle::allCases(), (QList<ClickStyle>{ClickStyle::ripple, ClickStyle::pulse, ClickStyle::doubleRing}));
    EXPECT_EQ(ClickStyle(ClickStyle::ripple).title(), QStringLiteral("Ripple"));
    EXPECT_EQ(ClickStyle(ClickStyle::pulse).title(), QStringLiteral("Pulse"));
    EXPECT_EQ(ClickStyle(ClickStyle::doubleRing).title(), QStringLiteral("Double ring"));
    EXPECT_EQ(ClickStyle::fromRawValue(QStringLiteral("doubleRing")), ClickStyle::doubleRing);
    for (const char* raw : {"doublering", "Double ring", "Ripple", ""})
        EXPECT_FALSE(ClickStyle::fromRawValue(QLatin1String(raw))) << raw;
}

TEST(ClickEffects, DefaultsAndRoundTrip)
{
    const ClickEffects defaults;
    EXPECT_EQ(defaults.toJson(),
              (QJsonObject{{"enabled", false}, {"style", "ripple"}, {"color", "6545EE"}, {"size", 1.0}}));
    const ClickEffects custom{true, ClickStyle::doubleRing, QStringLiteral("00FF00"), 1.75};
    const RecordedClick click{12.345, 0.25, 0.999, 2};
    for (Json::Format format : {Json::Pretty, Json::Compact}) {
        EXPECT_EQ(Json::decode<ClickEffects>(Json::encode(custom, format)), custom);
        EXPECT_EQ(Json::decode<QList<RecordedClick>>(Json::encode(QList<RecordedClick>{click, click}, format)),
                  (QList<RecordedClick>{click, click}));
    }
    EXPECT_EQ(click.toJson(), (QJsonObject{{"time", 12.345}, {"x", 0.25}, {"y", 0.999}, {"button", 2}}));
}

TEST(ClickEffects, EveryMemberIsRequired)
{
    const QJsonObject effects{{"enabled", true}, {"style", "pulse"}, {"color", "6545EE"}, {"size", 0.5}};
    const QJsonObject click{{"time", 1.5}, {"x", 0.1}, {"y", 0.2}, {"button", 0}};
    for (const QString& key : effects.keys()) {
        QJsonObject broken = effects;
        broken.remove(key);
        EXPECT_THROW(Json::fromValue<ClickEffects>(broken), KelvError) << key.toStdString();
    }
    for (const QString& key : click.keys()) {
        QJsonObject broken = click;
        broken.remove(key);
        EXPECT_THROW(Json::fromValue<RecordedClick>(broken), KelvError) << key.toStdString();
    }
    QJsonObject badStyle = effects;
    badStyle.insert("style", "sparkle");
    EXPECT_THROW(Json::fromValue<ClickEffects>(badStyle), KelvError);
    QJsonObject fractionalButton = click;
    fractionalButton.insert("button", 1.5);
    EXPECT_THROW(Json::fromValue<RecordedClick>(fractionalButton), KelvError);
    EXPECT_EQ(Json::fromValue<ClickEffects>(effects).style, ClickStyle::pulse);
}

} // namespace
