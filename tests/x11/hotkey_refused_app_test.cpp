// A running Kelvoran whose hot key another program already holds says so in an alert, and
// its other hot keys still work. The alert's words are checked where the hot keys meet the
// display (hotkeys_refusal_test.cpp); here it is the running program.
#include "library/bookmark.h"
#include "library/library.h"
#include "platform/settings_defaults.h"
#include "platform/x11/x11_global_hotkeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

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

    // The main window and, over it, the alert: both titled Kelvoran. The alert comes later
    // and has the higher window number.
    const auto shown = [&] { return xdotool({"search", "--onlyvisible", "--name", "^Kelvoran$"}); };
    QStringList windows;
    const bool alerted = waitUntil([&] { return (windows = shown()).size() >= 2; }, 60000);
    bool closed = false;
    bool saved = false;
    if (alerted) {
        QString alert = windows.first();
        for (const QString& w : windows)
            if (w.toULongLong() > alert.toULongLong())
                alert = w;
        // OK closes the alert once it has the keyboard; then Control-Alt-1, which was not
        // taken, still captures.
        xdotool({"windowfocus", "--sync", alert});
        waitUntil([&] { return xdotool({"getwindowfocus"}).value(0) == alert; }, 20000);
        xdotool({"key", "Return"});
        closed = waitUntil([&] { return shown().size() == 1; }, 20000);
        xdotool({"key", "ctrl+alt+1"});
        saved = waitUntil([&] { return !sandbox.screenshots().isEmpty(); }, 60000);
    }
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    sandbox.app.waitForFinished(10000);

    ASSERT_TRUE(alerted) << "no alert over the main window";
    EXPECT_TRUE(closed) << "the alert closes with OK";
    EXPECT_TRUE(saved) << "Control-Alt-1 took no screenshot";
}

} // namespace
