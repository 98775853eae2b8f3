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
#include "x11/private_display.h"

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(20);
    }
    return true;
}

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

    // A home of its own, so the user's settings and files are never touched.
    QTemporaryDir root;
    for (const char* folder : {"home", "config/Kelvoran", "data", "runtime", "captures"})
        QDir().mkpath(root.filePath(folder));
    ::chmod(QFile::encodeName(root.filePath("runtime")).constData(), 0700);
    const QString captures = root.filePath("captures");
    {
        SettingsDefaults defaults(root.filePath("config/Kelvoran/Kelvoran.ini"));
        defaults.setString(Library::bookmarkKey, QString::fromUtf8(Bookmark::create(captures)));
        defaults.setString("captureTarget", "display");
        defaults.setString("destination", "library");
        defaults.sync();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", display.name());
    env.insert("HOME", root.filePath("home"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));

    auto xdotool = [&env](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(KELVORAN_BINARY, {});
    ASSERT_TRUE(app.waitForStarted(10000));
    // The hot keys are registered once the main window is shown.
    ASSERT_FALSE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kelvoran$"}).isEmpty());
    waitUntil([] { return false; }, 500);
    EXPECT_TRUE(screenshotsIn(captures).isEmpty());
    EXPECT_EQ(xdotool({"search", "--onlyvisible", "--name", "^Kelvoran$"}).split('\n').size(), 1)
        << "an alert: no hot key should be refused here";

    xdotool({"key", "ctrl+alt+1"});
    const bool saved = waitUntil([&] { return !screenshotsIn(captures).isEmpty(); }, 20000);

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    app.waitForFinished(10000);
    ASSERT_TRUE(saved) << "no screenshot after Control-Alt-1: " << app.readAllStandardError().toStdString();
    const QStringList files = screenshotsIn(captures);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith("Screenshot "));
    EXPECT_EQ(QImage(files[0]).size(), QSize(800, 600)) << "the whole display";
    EXPECT_EQ(app.exitCode(), 0);
}

} // namespace
