#pragma once

// Tests that need a display of their own with the pointer and keyboard to themselves: the
// test runs again in a child process on a fresh Xvfb, and the parent only checks that it
// passed, so it never connects to the display the X11 tests share.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct ChildDisplay {
    QString screen = "1440x900x24";
    // xrandr --setmonitor arguments, one list per monitor; none keeps the one screen.
    QList<QStringList> monitors = {};
    QStringList environment = {};
    // A program that runs the child, given the child's command after "--" (dbus-run-session).
    QStringList launcher = {};
    // How long the child may run; a road through the whole program on a loaded machine is long.
    int timeoutMs = 120000;
};

// Whether this process is the child that `runInChildDisplay` started with `variable` set.
inline bool inChildProcess(const char* variable)
{
    return qEnvironmentVariableIsSet(variable);
}

// Runs the current test again in a child process on a fresh Xvfb and checks that it passed.
inline void runInChildDisplay(const char* variable, const ChildDisplay& setup)
{
    QProcess xvfb;
    xvfb.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", setup.screen});
    ASSERT_TRUE(xvfb.waitForStarted(10000)) << "Xvfb did not start";
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.contains('\n') && waited.elapsed() < 10000) {
        xvfb.waitForReadyRead(200);
        number += xvfb.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display number";
    const QString display = ":" + QString::fromLatin1(number.trimmed());

    for (const QStringList& monitor : setup.monitors)
        ASSERT_EQ(QProcess::execute("xrandr", QStringList{"--display", display, "--setmonitor"} + monitor), 0);

    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QTemporaryDir config; // settings of the child's own, never the user's
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("DISPLAY", display);
    env.insert(variable, "1");
    env.remove("QT_QPA_PLATFORM");
    for (const QString& entry : setup.environment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList command{QCoreApplication::applicationFilePath(),
                        QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())};
    if (!setup.launcher.isEmpty())
        command = setup.launcher + QStringList{"--"} + command;
    const QString program = command.takeFirst();
    child.start(program, command);
    const bool finished = child.waitForFinished(setup.timeoutMs);
    if (!finished)
        child.kill();
    const QString output = QString::fromUtf8(child.readAll());
    xvfb.terminate();
    xvfb.waitForFinished(5000);

    ASSERT_TRUE(finished) << "the child did not finish\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}

inline void xdotool(const QStringList& args)
{
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}

// A press at `from`, a move half way and on to `to`, and a release.
inline void dragWithMouse(QPoint from, QPoint to)
{
    const QPoint half = (from + to) / 2;
    xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
             QString::number(half.x()), QString::number(half.y()), "mousemove", QString::number(to.x()),
             QString::number(to.y()), "mouseup", "1"});
}
