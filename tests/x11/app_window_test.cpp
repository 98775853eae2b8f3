// Starts the real program on the test display, finds its window and stops it with SIGTERM.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

#include <csignal>

namespace {

TEST(AppWindow, MainWindowOpensAndSigtermExitsCleanly)
{
    // A display of its own: windows of other tests coming and going would make xdotool's
    // search fail with BadWindow.
    PrivateDisplay server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";

    // A home of its own: the user's settings stay untouched, and no other test's instance
    // answers in its place.
    Sandbox sandbox(server.name(), {});
    sandbox.env.remove("OMP_THREAD_LIMIT"); // the program must set it itself
    ASSERT_TRUE(sandbox.start());
    QProcess& app = sandbox.app;

    const QStringList windows = sandbox.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kelvoran$"});
    ASSERT_FALSE(windows.isEmpty()) << "no visible window titled Kelvoran";
    EXPECT_EQ(sandbox.xdotool({"getwindowname", windows.first()}), QStringList{"Kelvoran"});
    const QString geometry = sandbox.xdotool({"getwindowgeometry", windows.first()}).join('\n');
    EXPECT_TRUE(geometry.contains("1190x780")) << geometry.toStdString();

    // The limit is in effect in the running process, even though it was not given.
    QFile envFile(QString("/proc/%1/environ").arg(app.processId()));
    ASSERT_TRUE(envFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(envFile.readAll().split('\0').contains("OMP_THREAD_LIMIT=1"));

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

TEST(AppWindow, WithoutADisplayItSaysSoAndFails)
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    app.setProcessEnvironment(env);
    app.start(KELVORAN_BINARY, {});
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_NE(app.exitCode(), 0);
    EXPECT_TRUE(app.readAllStandardError().contains("needs an X11 display"));
}

} // namespace
