// A running Kelvoran whose hot key another program already holds says so in an alert, and
// its other hot keys still work. The alert's words are checked where the hot keys meet the
// display (hotkeys_refusal_test.cpp); here it is the running program.
#include "library/bookmark.h"
#include "library/library.h"
#include "platform/settings_defaults.h"
#include "platform/x11/x11_global_hotkeys.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

// Xlib last: its macros clash with Qt and GoogleTest names.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

TEST(HotkeyRefusedApp, AnAlertShowsAndTheOtherKeysStillWork)
{
    PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    const QByteArray name = display.name().toLocal8Bit();

    // Another program holds Control-Alt-3 before Kelvoran starts.
    X11GlobalHotkeys otherProgram(name);
    ASSERT_TRUE(otherProgram.grab(0, '3', 0x04 | 0x08));

    // A capture folder is chosen, so the only alert is about the keys.
    Sandbox sandbox(display.name(), {{"captureTarget", "display"}, {"destination", "library"}});
    auto xdotool = [&sandbox](const QStringList& args) { return sandbox.xdotool(args); };
    ASSERT_TRUE(sandbox.start());

    // The main window and, over it, the alert: both titled Kelvoran.
    QStringList windows;
    QDeadlineTimer deadline(20000);
    while (windows.size() < 2 && !deadline.hasExpired()) {
        windows = xdotool({"search", "--onlyvisible", "--name", "^Kelvoran$"});
        QThread::msleep(100);
    }
    const bool alerted = windows.size() >= 2;
    bool saved = false;
    if (alerted) {
        // OK closes the alert; Control-Alt-1 was not taken and still captures.
        xdotool({"key", "Return"});
        xdotool({"key", "ctrl+alt+1"});
        QDeadlineTimer savedBy(20000);
        while (!saved && !savedBy.hasExpired()) {
            saved = !sandbox.screenshots().isEmpty();
            QThread::msleep(100);
        }
        windows = xdotool({"search", "--onlyvisible", "--name", "^Kelvoran$"});
    }
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    sandbox.app.waitForFinished(10000);

    ASSERT_TRUE(alerted) << "no alert over the main window";
    EXPECT_EQ(windows.size(), 1) << "the alert closes with OK";
    EXPECT_TRUE(saved) << "Control-Alt-1 took no screenshot";
}

} // namespace
