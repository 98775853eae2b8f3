#include "platform/desktop_accessibility_status.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// A private session bus on which the desktop's own accessibility bus launcher is started on
// demand, keeping its settings in memory so nothing of the machine's changes.
class DesktopAccessibilityStatusTest : public testing::Test {
protected:
    QProcess daemon;
    QString address;

    void SetUp() override
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GSETTINGS_BACKEND", "memory");
        daemon.setProcessEnvironment(environment);
        daemon.start("dbus-daemon", {"--config-file=/usr/share/dbus-1/session.conf", "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!daemon.canReadLine() && clock.elapsed() < 10000)
            daemon.waitForReadyRead(100);
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus("a11y-client");
        daemon.terminate();
        if (!daemon.waitForFinished(5000))
            daemon.kill();
    }
};

TEST_F(DesktopAccessibilityStatusTest, ReadsAndTurnsOnTheDesktopSwitch)
{
    if (!QFile::exists("/usr/share/dbus-1/services/org.a11y.Bus.service"))
        GTEST_SKIP() << "the accessibility bus is not installed";
    QDBusConnection bus = QDBusConnection::connectToBus(address, "a11y-client");
    // Started before the first question, so a slow start on a busy machine is waited for.
    ASSERT_TRUE(bus.interface()->startService("org.a11y.Bus").isValid());
    DesktopAccessibilityStatus status(bus);
    EXPECT_EQ(status.state(), AccessibilityStatus::State::off);
    EXPECT_TRUE(status.enable());
    EXPECT_TRUE(status.isEnabled());
}

TEST_F(DesktopAccessibilityStatusTest, NobodyAnsweringMeansOff)
{
    DesktopAccessibilityStatus unreachable(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "a11y-none"));
    EXPECT_FALSE(unreachable.isEnabled());
    EXPECT_EQ(unreachable.state(), AccessibilityStatus::State::unreachable);
    EXPECT_FALSE(unreachable.enable());
    QDBusConnection::disconnectFromBus("a11y-none");
}

} // namespace
