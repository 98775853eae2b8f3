// The hot keys on a real display: a combination another program already holds is reported
// by its action's title, the others still work.
#include "app/hotkeys.h"
#include "platform/memory_defaults.h"
#include "platform/x11/x11_global_hotkeys.h"
#include "support/fake_app_controls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt and GoogleTest names.
#include "x11/private_display.h"

namespace {

constexpr quint32 controlAlt = 0x04 | 0x08;

TEST(HotkeysOnX11, ACombinationHeldByAnotherProgramIsReportedByTitle)
{
    PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    const QByteArray name = display.name().toLocal8Bit();

    X11GlobalHotkeys otherProgram(name);
    ASSERT_TRUE(otherProgram.grab(0, '1', controlAlt));
    ASSERT_TRUE(otherProgram.grab(1, '4', controlAlt));

    MemoryDefaults defaults;
    FakeAppControls model;
    X11GlobalHotkeys grabber(name);
    Hotkeys hotkeys(&model, grabber, defaults);
    hotkeys.registerHotkeys();
    EXPECT_EQ(model.errors, QStringList{"Some shortcuts are already in use: Screenshot, Pause / resume. "
                                        "Choose different keys in Settings."});

    // The three others were taken and run their actions.
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    xdotool.setProcessEnvironment(env);
    xdotool.start("xdotool", {"key", "ctrl+alt+2", "ctrl+alt+1"});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    QDeadlineTimer deadline(3000);
    while (model.calls.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(model.calls, (QStringList{"setError", "startRecording"}));
}

} // namespace
