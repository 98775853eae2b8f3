// Starts the real program on the test display, finds its window and stops it with SIGTERM.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/private_display.h"

#include <csignal>

namespace {

QString run(const QString& display, const QStringList& args, int timeoutMs = 20000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    if (!p.waitForFinished(timeoutMs))
        p.kill();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(AppWindow, MainWindowOpensAndSigtermExitsCleanly)
{
    // A display of its own: windows of other tests coming and going would make xdotool's
    // search fail with BadWindow.
    PrivateDisplay server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";

    // A home of its own: the user's settings stay untouched, and no other test's instance
    // answers in its place.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkdir("run");
    QFile::setPermissions(home.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("OMP_THREAD_LIMIT"); // the program must set it itself
    env.insert("DISPLAY", server.name());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
    app.setProcessEnvironment(env);
    app.start(KELVORAN_BINARY, {});
    ASSERT_TRUE(app.waitForStarted(10000));

    const QString windows = run(server.name(), {"search", "--sync", "--onlyvisible", "--name", "^Kelvoran$"});
    ASSERT_FALSE(windows.isEmpty()) << "no visible window titled Kelvoran";
    const QString window = windows.split('\n').first();
    EXPECT_EQ(run(server.name(), {"getwindowname", window}), "Kelvoran");
    const QString geometry = run(server.name(), {"getwindowgeometry", window});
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
