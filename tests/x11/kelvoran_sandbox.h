#pragma once

// A running Kelvoran of the tests' own: its home, settings, runtime folder and capture folder
// in a temporary folder, so the user's files are never touched and tests beside it never
// answer in its place.

#include "library/bookmark.h"
#include "library/library.h"
#include "platform/settings_defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

// Waits while this process keeps serving its own events and windows.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// A Kelvoran with its own home, settings, runtime folder and capture folder.
class Sandbox {
public:
    Sandbox(const QString& display, const QVariantMap& settings)
    {
        for (const char* folder : {"home", "config/Kelvoran", "data", "runtime", "captures"})
            QDir().mkpath(root.filePath(folder));
        ::chmod(QFile::encodeName(root.filePath("runtime")).constData(), 0700);
        env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.insert("DISPLAY", display);
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_DATA_HOME", root.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));

        SettingsDefaults defaults(settingsFile());
        // A returning user: the capture folder is chosen and the permissions were reviewed, so
        // no first-launch sheet stands over the windows a test looks at.
        defaults.setString(Library::bookmarkKey, QString::fromUtf8(Bookmark::create(captures())));
        defaults.setBool(QStringLiteral("permissionChecklistReviewedV2"), true);
        for (auto it = settings.begin(); it != settings.end(); ++it)
            defaults.setString(it.key(), it.value().toString());
        defaults.sync();
    }
    ~Sandbox()
    {
        if (app.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
            app.waitForFinished(10000);
        }
    }

    QString settingsFile() const { return root.filePath("config/Kelvoran/Kelvoran.ini"); }
    QString captures() const { return root.filePath("captures"); }
    QString socket() const
    {
        QString display = env.value("DISPLAY");
        display.remove(0, 1);
        return QDir(root.filePath("runtime")).filePath("kelvoran-" + display + ".socket");
    }

    bool start(const QStringList& args = {})
    {
        app.setProcessEnvironment(env);
        app.start(KELVORAN_BINARY, args);
        return app.waitForStarted(10000) && waitUntil([this] { return listening(); }, 20000);
    }

    // The socket file appears at bind, a moment before the instance listens on it.
    bool listening() const
    {
        QLocalSocket probe;
        probe.connectToServer(socket());
        const bool connected = probe.waitForConnected(200);
        probe.abort();
        return connected;
    }

    // `kelvoran URL` from a second process; its exit code, and what it printed in `errors`.
    int request(const QString& url, const QString& workingFolder = {}, QString* errors = nullptr)
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(workingFolder);
        second.start(KELVORAN_BINARY, {url});
        waitUntil([&] { return second.state() == QProcess::NotRunning; }, 30000);
        if (errors)
            *errors = QString::fromUtf8(second.readAllStandardError());
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished(5000);
            return -1;
        }
        return second.exitCode();
    }

    QStringList screenshots() const
    {
        QStringList files;
        QDirIterator it(QDir(captures()).filePath("Screenshots"), {"*.png"}, QDir::Files);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    // The screenshot records the program wrote, read from its settings.
    QJsonArray records()
    {
        SettingsDefaults defaults(settingsFile());
        return defaults.json(Library::recordsKey(captures())).toArray();
    }

    // xdotool on the sandbox's display; its output lines.
    QStringList xdotool(const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n', Qt::SkipEmptyParts);
    }

    void click(QPoint at) const
    {
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    // The whole screen as it shows now, also kept as `name`.png in the folder that
    // KELVORAN_SNAPSHOTS names, for looking at afterwards.
    QImage grabScreen(const QString& name = QStringLiteral("screen")) const
    {
        const QString file = root.filePath("screen.png");
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-i", env.value("DISPLAY"), "-frames:v", "1", file});
        grab.waitForFinished(20000);
        if (const QString keep = qEnvironmentVariable("KELVORAN_SNAPSHOTS"); !keep.isEmpty()) {
            QFile::remove(keep + "/" + name + ".png");
            QFile::copy(file, keep + "/" + name + ".png");
        }
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // An export as a user makes it: `pressExport` presses Export… until the export sheet
    // shows, then the sheet's default "Choose file…" and the name the file dialog proposes
    // are taken. False when the sheet or the dialog did not show.
    bool exportWithProposedName(const std::function<void()>& pressExport) const
    {
        QStringList sheet;
        for (int attempt = 0; attempt < 10 && sheet.isEmpty(); ++attempt) {
            pressExport();
            waitUntil([&] { return !(sheet = xdotool({"search", "--onlyvisible", "--name", "^Export recording$"})).isEmpty(); },
                      3000);
        }
        if (sheet.isEmpty())
            return false;
        xdotool({"windowfocus", "--sync", sheet.first()});
        xdotool({"key", "Return"});
        QStringList dialog;
        if (!waitUntil([&] { return !(dialog = xdotool({"search", "--onlyvisible", "--name", "^Export MP4$"})).isEmpty(); },
                       20000))
            return false;
        xdotool({"windowfocus", "--sync", dialog.first()});
        xdotool({"key", "Return"});
        return true;
    }

    // A window's frame on the screen, as xdotool reports it; empty when it has none.
    QRect windowGeometry(const QString& window) const
    {
        QRect frame;
        for (const QString& line : xdotool({"getwindowgeometry", "--shell", window})) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X="))
                frame.moveLeft(value.toInt());
            else if (line.startsWith("Y="))
                frame.moveTop(value.toInt());
            else if (line.startsWith("WIDTH="))
                frame.setWidth(value.toInt());
            else if (line.startsWith("HEIGHT="))
                frame.setHeight(value.toInt());
        }
        return frame;
    }

    // A left-button drag with the real pointer, through the midpoint.
    void drag(QPoint from, QPoint to) const
    {
        xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
        xdotool({"mousedown", "1"});
        const QPoint mid = (from + to) / 2;
        xdotool({"mousemove", "--sync", QString::number(mid.x()), QString::number(mid.y())});
        xdotool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
        xdotool({"mouseup", "1"});
    }

    // Clicks a button in the footer of the recording controls, as a user does: Cancel sits
    // at its bottom left, Record at its bottom right. False when the controls did not show.
    bool clickControlsFooter(bool right) const
    {
        const QStringList found =
            xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kelvoran recording controls$"});
        if (found.isEmpty())
            return false;
        const QRect panel = windowGeometry(found.first());
        if (panel.isEmpty())
            return false;
        click(QPoint(right ? panel.right() - 40 : panel.left() + 40, panel.bottom() - 24));
        return true;
    }

    // The main window once it shows; nothing when it does not within 20 s.
    QStringList mainWindow() const
    {
        QStringList window;
        waitUntil(
            [&] {
                return !(window = xdotool({"search", "--onlyvisible", "--name", "^Kelvoran$"})).isEmpty();
            },
            20000);
        return window;
    }

    // The main window once it shows, moved to the top left and given `size`, which it has
    // once this returns; nothing when it does not show.
    QStringList placedMainWindow(QSize size) const
    {
        const QStringList window = mainWindow();
        if (window.isEmpty())
            return window;
        xdotool({"windowmove", "--sync", window.first(), "0", "0"});
        xdotool({"windowsize", "--sync", window.first(), QString::number(size.width()), QString::number(size.height())});
        waitUntil([&] { return windowGeometry(window.first()).size() == size; }, 5000);
        return window;
    }

    // `keys` pressed on `window` until the save panel shows; its window, or nothing.
    QStringList savePanelAfter(const QString& window, const QString& keys) const
    {
        QStringList panel;
        for (int attempt = 0; attempt < 5 && panel.isEmpty(); ++attempt) {
            xdotool({"windowfocus", "--sync", window});
            xdotool({"key", keys});
            waitUntil(
                [&] {
                    return !(panel = xdotool({"search", "--onlyvisible", "--name", "^Save screenshot$"})).isEmpty();
                },
                3000);
        }
        return panel;
    }

    QTemporaryDir root;
    QProcessEnvironment env;
    QProcess app;
};

// SIGTERM to the sandbox's program, which must end by itself, cleanly and within two seconds.
inline void endWithinTwoSeconds(Sandbox& sandbox)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
    ASSERT_TRUE(sandbox.app.waitForFinished(120000)) << "still running two minutes after SIGTERM";
    const qint64 took = clock.elapsed();
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(took));
    EXPECT_LE(took, 2000);
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox.app.exitCode(), 0);
}
