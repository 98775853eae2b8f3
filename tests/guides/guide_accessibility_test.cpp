#include "guide_recorder_fixture.h"

namespace {

const QString startAgain = QStringLiteral(
    "Turn on desktop accessibility (AT-SPI) for Kelvoran, then start again. Guides use this to detect typing "
    "actions and control labels only while recording.");
const QString tryAgain =
    QStringLiteral("Turn on desktop accessibility (AT-SPI) for Kelvoran guide typing, then try again.");

class GuideTrust : public GuideRecorderTest {};

TEST_F(GuideTrust, WithoutAccessibilityNoGuideStartsAndTheUserIsAskedToTurnItOn)
{
    for (const bool yes : {false, true}) {
        status.enabled = false;
        status.enables = 0;
        asker.confirms = yes;
        asker.asked.clear();
        asker.location = path(QStringLiteral("Never.kelvguide"));
        EXPECT_FALSE(recorder->startNewGuide());
        EXPECT_EQ(recorder->problem(), startAgain);
        EXPECT_EQ(asker.asked, QStringList{"Turn on desktop accessibility?"}) << "no save panel";
        EXPECT_EQ(status.enables, yes ? 1 : 0);
        EXPECT_FALSE(recorder->destination());
        EXPECT_FALSE(QFileInfo::exists(*asker.location));
    }
    // Turned on: the next start goes ahead.
    EXPECT_TRUE(recorder->startNewGuide());
    EXPECT_EQ(recorder->problem(), QString());
}

TEST_F(GuideTrust, ContinuingNeedsAnOpenGuideAndAccessibility)
{
    EXPECT_FALSE(recorder->prepareToContinue()) << "no guide file";

    const QString at = opened(QStringLiteral("Continue.kelvguide"), titled(QStringLiteral("Continue"), 2));
    status.enabled = false;
    asker.confirms = false;
    EXPECT_FALSE(recorder->prepareToContinue());
    EXPECT_EQ(recorder->problem(), tryAgain);
    EXPECT_EQ(status.enables, 0);

    status.enabled = true;
    QFile::remove(at);
    EXPECT_TRUE(recorder->prepareToContinue());
    EXPECT_EQ(recorder->problem(), QString());
    EXPECT_EQ(readGuide(at), recorder->guide()) << "saved again";
}

TEST_F(GuideTrust, AnAlreadyEnabledDesktopIsNotAskedAbout)
{
    GuideAccessibility access(status, &asker);
    EXPECT_TRUE(access.accessibilityTrusted());
    access.requestAccessibility();
    EXPECT_TRUE(asker.asked.isEmpty());
    status.enabled = false;
    EXPECT_FALSE(access.accessibilityTrusted());
}

} // namespace
