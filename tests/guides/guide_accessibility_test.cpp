#include "guide_recorder_fixture.h"
#include "platform/desktop_accessibility_status.h"
#include "support/private_session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

const QString startAgain = QStringLiteral(
    "Turn on desktop accessibility (AT-SPI) for Kelvoran, then start again. Guides use this to detect typing "
    "actions and control labels only while recording.");
const QString tryAgain =
    QStringLiteral("Turn on desktop accessibility (AT-SPI) for Kelvoran guide typing, then try again.");
const QString noBus = QStringLiteral(
    "No accessibility bus (AT-SPI) could be reached; the desktop session's D-Bus starts one when at-spi2-core is "
    "installed, so start Kelvoran in your desktop session or under dbus-run-session.");
const QString restartNote = QStringLiteral("Desktop accessibility is on now. Applications that were already open may "
                                           "need a restart before guides can name their controls.");
const QString question = QStringLiteral("Turn on desktop accessibility?");

class GuideTrust : public GuideRecorderTest {};

TEST_F(GuideTrust, ANewGuideStartsOnTheFirstTurnOnAndOnlyThen)
{
    struct Case {
        const char* name;
        bool yes;
        bool refuses;
        bool starts;
        QStringList asked;
    };
    const Case cases[] = {
        {"declined", false, false, false, {question}},
        {"turning it on failed", true, true, false, {question}},
        {"turned on", true, false, true, {question, "Save step guide"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        status.enabled = false;
        status.refuses = c.refuses;
        asker.confirms = c.yes;
        asker.asked.clear();
        asker.panels.clear();
        asker.location = path(QString::fromLatin1(c.name) + QStringLiteral(".kelvguide"));
        EXPECT_EQ(recorder->startNewGuide(), c.starts);
        EXPECT_EQ(asker.asked, c.asked);
        EXPECT_EQ(QFileInfo::exists(*asker.location), c.starts);
        if (c.starts) {
            EXPECT_EQ(recorder->problem(), QString());
            EXPECT_EQ(recorder->destination(), asker.location);
            // Said where the user reads next, before the guide's own notice.
            ASSERT_EQ(asker.panels.size(), 1);
            EXPECT_TRUE(asker.panels[0].message.startsWith(restartNote + "\n\n")) << asker.panels[0].message.toStdString();
            EXPECT_TRUE(asker.panels[0].message.endsWith("Review before sharing."));
        } else {
            EXPECT_EQ(recorder->problem(), startAgain);
            EXPECT_FALSE(recorder->destination());
        }
    }
    // Already on: no question, and the panel carries its usual message alone.
    asker.asked.clear();
    asker.panels.clear();
    asker.location = path(QStringLiteral("Again.kelvguide"));
    EXPECT_TRUE(recorder->startNewGuide());
    EXPECT_EQ(asker.asked, QStringList{"Save step guide"});
    ASSERT_EQ(asker.panels.size(), 1);
    EXPECT_TRUE(asker.panels[0].message.startsWith("Clicks and completed typing actions"));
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

    // Turned on when asked: the guide goes on at once.
    asker.confirms = true;
    QFile::remove(at);
    EXPECT_TRUE(recorder->prepareToContinue());
    EXPECT_EQ(status.enables, 1);
    EXPECT_EQ(recorder->problem(), QString());
    EXPECT_EQ(readGuide(at), recorder->guide()) << "saved again";
}

TEST_F(GuideTrust, WithNoAccessibilityBusNothingIsAskedAndTheProblemSaysWhatStartsOne)
{
    status.enabled = false;
    status.reachable = false;
    asker.location = path(QStringLiteral("Never.kelvguide"));
    opened(QStringLiteral("Open.kelvguide"), titled(QStringLiteral("Open"), 1));
    asker.asked.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(recorder->startNewGuide());
        EXPECT_EQ(recorder->problem(), noBus);
        recorder->setProblem(QString());
        EXPECT_FALSE(recorder->prepareToContinue());
        EXPECT_EQ(recorder->problem(), noBus);
    }
    EXPECT_TRUE(asker.asked.isEmpty()) << asker.asked.join(", ").toStdString();
    EXPECT_EQ(status.enables, 0);
    EXPECT_FALSE(QFileInfo::exists(*asker.location));
}

TEST_F(GuideTrust, AnAlreadyEnabledDesktopIsNotAskedAbout)
{
    GuideAccessibility access(status, &asker);
    EXPECT_TRUE(access.accessibilityTrusted());
    EXPECT_EQ(access.requestAccessibility(), GuideAccessibility::Request::trusted);
    EXPECT_TRUE(asker.asked.isEmpty());
    status.enabled = false;
    EXPECT_FALSE(access.accessibilityTrusted());
}

// The desktop's own accessibility switch on a session bus of the test's own.
class DesktopGuideTrust : public GuideRecorderTest {
protected:
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("guide-trust")); }
};

TEST_F(DesktopGuideTrust, TheFirstTurnOnStartsTheGuide)
{
    if (!PrivateSessionBus::accessibilityInstalled())
        GTEST_SKIP() << "the accessibility bus is not installed";
    PrivateSessionBus session;
    ASSERT_FALSE(session.address().isEmpty());
    QDBusConnection bus = QDBusConnection::connectToBus(session.address(), QStringLiteral("guide-trust"));
    ASSERT_TRUE(bus.isConnected());
    // Started before the first question, so a slow start on a busy machine is waited for.
    ASSERT_TRUE(bus.interface()->startService(QStringLiteral("org.a11y.Bus")).isValid());
    DesktopAccessibilityStatus desktop(bus);
    ASSERT_EQ(desktop.state(), AccessibilityStatus::State::off);

    GuideAccessibility access(desktop, &asker);
    StepGuideRecorder guides(&asker, StepGuideServices{defaults, model, access});
    asker.confirms = true;
    asker.location = path(QStringLiteral("First.kelvguide"));
    EXPECT_TRUE(guides.startNewGuide()) << guides.problem().toStdString();
    EXPECT_EQ(asker.asked, (QStringList{question, "Save step guide"}));
    EXPECT_TRUE(QFileInfo::exists(*asker.location));
    EXPECT_EQ(desktop.state(), AccessibilityStatus::State::on);
}

TEST_F(DesktopGuideTrust, WithoutAnAccessibilityBusNoQuestionIsAsked)
{
    PrivateSessionBus bare(PrivateSessionBus::Services::bare);
    ASSERT_FALSE(bare.address().isEmpty());
    struct Case {
        const char* name;
        QString address;
    };
    const Case cases[] = {
        {"no session bus", QStringLiteral("unix:path=/nonexistent/bus")},
        {"a session bus without the accessibility service", bare.address()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            DesktopAccessibilityStatus desktop(QDBusConnection::connectToBus(c.address, QStringLiteral("guide-trust")));
            EXPECT_EQ(desktop.state(), AccessibilityStatus::State::unreachable);
            GuideAccessibility access(desktop, &asker);
            StepGuideRecorder guides(&asker, StepGuideServices{defaults, model, access});
            asker.asked.clear();
            asker.location = path(QStringLiteral("Never.kelvguide"));
            for (int attempt = 0; attempt < 2; ++attempt) {
                EXPECT_FALSE(guides.startNewGuide());
                EXPECT_EQ(guides.problem(), noBus);
            }
            EXPECT_TRUE(asker.asked.isEmpty()) << asker.asked.join(", ").toStdString();
        }
        // Closed once nothing holds it any more.
        QDBusConnection::disconnectFromBus(QStringLiteral("guide-trust"));
    }
}

} // namespace
