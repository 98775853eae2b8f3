#include "model/json_codec.h"
#include "model/walkthrough_cue.h"

#include <QSet>

#include <gtest/gtest.h>

#include <limits>

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(WalkthroughCue, Activity)
{
    struct Case {
        double start, end, x, y, t;
        bool active;
    };
    const Case cases[] = {
        {2, 5, 0.5, 0.5, 2, true},     {2, 5, 0.5, 0.5, 4.999, true},
        {2, 5, 0.5, 0.5, 5, false},    {2, 5, 0.5, 0.5, 1.999, false},
        {2, 5, 0.5, 0.5, nan, false},  {2, 5, nan, 0.5, 3, false},
        {2, 5, 0.5, inf, 3, false},    {2, inf, 0.5, 0.5, 3, false},
        {-inf, 5, 0.5, 0.5, 3, false}, {5, 5, 0.5, 0.5, 5, false},
        {5, 2, 0.5, 0.5, 3, false},    {0, 1, -0.5, 1.5, 0.5, true}, // off-frame but finite positions still show
    };
    for (const Case& c : cases) {
        WalkthroughCue cue(c.start, c.end, QStringLiteral("Note"), false);
        cue.x = c.x;
        cue.y = c.y;
        EXPECT_EQ(cue.isActive(c.t), c.active) << c.start << "-" << c.end << " at " << c.t;
    }
}

TEST(WalkthroughCue, NewCuesAreCentredWithDistinctIds)
{
    QSet<QUuid> ids;
    for (int i = 0; i < 50; ++i) {
        const WalkthroughCue cue(1, 4, QStringLiteral("Open the menu"), i % 2 == 0);
        EXPECT_EQ(cue.x, 0.5);
        EXPECT_EQ(cue.y, 0.5);
        EXPECT_EQ(cue.start, 1);
        EXPECT_EQ(cue.end, 4);
        EXPECT_EQ(cue.click, i % 2 == 0);
        EXPECT_FALSE(cue.id.isNull());
        ids.insert(cue.id);
    }
    EXPECT_EQ(ids.size(), 50);
}

TEST(WalkthroughCue, JsonRoundTripAndRequiredMembers)
{
    WalkthroughCue cue(1.25, 3.5, QStringLiteral("Press \u201cSave\u201d"), true);
    cue.x = 0.3;
    cue.y = 0.08;
    for (Json::Format format : {Json::Pretty, Json::Compact})
        EXPECT_EQ(Json::decode<WalkthroughCue>(Json::encode(cue, format)), cue);
    const QJsonObject json = cue.toJson();
    EXPECT_EQ(json.keys(), (QStringList{"click", "end", "id", "start", "text", "x", "y"}));
    for (const QString& key : json.keys()) {
        QJsonObject broken = json;
        broken.remove(key);
        EXPECT_THROW(Json::fromValue<WalkthroughCue>(broken), KelvError) << key.toStdString();
    }
    WalkthroughCue other = cue;
    other.text += QLatin1Char('!');
    EXPECT_NE(cue, other);
}

} // namespace
