// The global hot key in the real program: with Kelvoran running, Control-Alt-1 pressed on the
// display saves a screenshot into the library.
#include "library/bookmark.h"
#include "library/library.h"
#include "platform/settings_defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

// Xlib last: its macros clash with Qt and GoogleTest names.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

QStringList screenshotsIn(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

TEST(HotkeyScreenshot, ControlAltOneSavesTheScreenIntoTheLibrary)
{
    // A display of its own: keys pressed by tests beside it would mix their modifiers in.
    PrivateDisplay display(QSize(800, 600));
    ASSERT_TRUE(display.ok());

    Sandbox sandbox(display.name(), {{"captureTarget", "display"}, {"destination", "library"}});
    const QString captures = sandbox.captures();
    auto xdotool = [&sandbox](const QStringList& args) { return sandbox.xdotool(args).join('\n'); };
    ASSERT_TRUE(sandbox.start());
    // The hot keys are registered once the main window is shown.
    ASSERT_FALSE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kelvoran$"}).isEmpty());
    waitUntil([] { return false; }, 500);
    EXPECT_TRUE(screenshotsIn(captures).isEmpty());
    EXPECT_EQ(xdotool({"search", "--onlyvisible", "--name", "^Kelvoran$"}).split('\n').size(), 1)
        << "an alert: no hot key should be refused here";

    xdotool({"key", "ctrl+alt+1"});
    const bool saved = waitUntil([&] { return !screenshotsIn(captures).isEmpty(); }, 20000);

    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    sandbox.app.waitForFinished(10000);
    ASSERT_TRUE(saved) << "no screenshot after Control-Alt-1: " << sandbox.app.readAllStandardError().toStdString();
    const QStringList files = screenshotsIn(captures);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith("Screenshot "));
    EXPECT_EQ(QImage(files[0]).size(), QSize(800, 600)) << "the whole display";
    EXPECT_EQ(sandbox.app.exitCode(), 0);
}

} // namespace
