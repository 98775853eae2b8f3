// The real program's sidebar walked through AT-SPI, as a screen reader reaches it: each page is
// found by its name and opened by its default action. On a display and a D-Bus session of the
// test's own, with the desktop's accessibility bus.
#include "support/child_display.h"

#include <QProcess>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"

namespace {

constexpr const char* childVariable = "KELVORAN_SIDEBAR_A11Y_CHILD";

TEST(SidebarAccessibility, EveryPageOpensByItsAccessibleAction)
{
    if (!inChildProcess(childVariable)) {
        runInChildDisplay(childVariable, {.screen = "1280x800x24", .launcher = {"dbus-run-session"}});
        return;
    }
    Sandbox sandbox(qEnvironmentVariable("DISPLAY"), {});
    sandbox.env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    ASSERT_TRUE(sandbox.start());
    ASSERT_FALSE(sandbox.mainWindow().isEmpty()) << "the main window did not come up";

    QProcess walk;
    walk.setProcessEnvironment(sandbox.env);
    walk.setProcessChannelMode(QProcess::MergedChannels);
    walk.start("/usr/bin/python3", {QStringLiteral(KELVORAN_TEST_DATA "/../x11/helper/sidebar_walk.py")});
    ASSERT_TRUE(walk.waitForFinished(180000)) << "the walk did not end";
    const QString said = QString::fromUtf8(walk.readAll());
    EXPECT_EQ(walk.exitCode(), 0) << said.toStdString();
    EXPECT_EQ(said.count("opened it"), 4) << said.toStdString();
}

} // namespace
