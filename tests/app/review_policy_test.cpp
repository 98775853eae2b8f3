#include "ui/review_link.h"
#include "app/review_policy.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

ReviewPolicy withSuccesses(int count)
{
    ReviewPolicy policy;
    for (int i = 0; i < count; ++i)
        policy.recordSuccess(QUuid::createUuid());
    return policy;
}

TEST(ReviewPolicy, AsksAfterThreeDistinctSuccessesWhenBothPreconditionsHold)
{
    const ReviewPolicy three = withSuccesses(3);
    EXPECT_TRUE(three.shouldRequest(start, "1.0", true, true));
    EXPECT_FALSE(three.shouldRequest(start, "1.0", false, true));
    EXPECT_FALSE(three.shouldRequest(start, "1.0", true, false));
    EXPECT_FALSE(withSuccesses(2).shouldRequest(start, "1.0", true, true));

    ReviewPolicy sameAction;
    const QUuid id = QUuid::createUuid();
    EXPECT_TRUE(sameAction.recordSuccess(id));
    EXPECT_FALSE(sameAction.recordSuccess(id));
    EXPECT_FALSE(sameAction.recordSuccess(id));
    EXPECT_EQ(sameAction.successes, 1);
    EXPECT_FALSE(sameAction.shouldRequest(start, "1.0", true, true));
}

TEST(ReviewPolicy, AnErrorInThisRunBlocksForTheRestOfTheRun)
{
    ReviewPolicy policy = withSuccesses(10);
    policy.recordError(start);
    EXPECT_TRUE(policy.sessionHadError);
    EXPECT_EQ(policy.lastErrorDate, start);
    EXPECT_FALSE(policy.shouldRequest(start.addSecs(600), "1.0", true, true));
    EXPECT_FALSE(policy.shouldRequest(start.addDays(400), "1.0", true, true));
}

TEST(ReviewPolicy, AnEarlierRunsErrorBlocksForTenMinutes)
{
    ReviewPolicy policy(5, 0, std::nullopt, std::nullopt, start);
    EXPECT_FALSE(policy.sessionHadError);
    EXPECT_FALSE(policy.shouldRequest(start.addSecs(599), "1.0", true, true));
    EXPECT_FALSE(policy.shouldRequest(start.addMSecs(599'999), "1.0", true, true));
    EXPECT_TRUE(policy.shouldRequest(start.addSecs(600), "1.0", true, true));
}

TEST(ReviewPolicy, AtMostOnceAVersionThenFifteenSuccessesAndThirtyDays)
{
    ReviewPolicy policy = withSuccesses(3);
    policy.markRequested(start, "2.0");
    EXPECT_EQ(policy.lastRequestCount, 3);
    EXPECT_EQ(policy.lastRequestVersion, "2.0");
    EXPECT_TRUE(policy.requestedVersions.contains("2.0"));

    const QDateTime monthLater = start.addSecs(2'592'000);
    for (int i = 0; i < 14; ++i)
        policy.recordSuccess(QUuid::createUuid());
    EXPECT_FALSE(policy.shouldRequest(monthLater, "2.1", true, true)) << "14 new successes";
    policy.recordSuccess(QUuid::createUuid());
    EXPECT_TRUE(policy.shouldRequest(monthLater, "2.1", true, true)) << "15 and exactly 30 days";
    EXPECT_FALSE(policy.shouldRequest(monthLater.addSecs(-1), "2.1", true, true));
    EXPECT_FALSE(policy.shouldRequest(monthLater.addDays(400), "2.0", true, true)) << "a version already asked for";
}

TEST(ReviewPolicy, AStoredLastVersionCountsAsRequested)
{
    const ReviewPolicy policy(50, 0, start, QString("3.0"), std::nullopt, {"1.0"});
    EXPECT_EQ(policy.requestedVersions, (QSet<QString>{"1.0", "3.0"}));
    EXPECT_TRUE(policy.completedActions.isEmpty());
    EXPECT_FALSE(policy.shouldRequest(start.addDays(60), "3.0", true, true));
    EXPECT_TRUE(policy.shouldRequest(start.addDays(60), "3.1", true, true));
}

TEST(ReviewLink, OpensTheSupportPageMarkedAsFeedback)
{
    EXPECT_EQ(ReviewLink::title(), QString::fromUtf8("Send feedback…"));
    const QUrl url = ReviewLink::supportUrl();
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.path(), "/support/");
    EXPECT_EQ(url.query(), "review=1");
}

} // namespace
