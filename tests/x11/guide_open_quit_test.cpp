// The real program opening a guide of many large steps, whose check of the pictures takes
// tens of seconds on the main thread: SIGTERM during it ends the program within two
// seconds, cleanly, and the open leaves everything as it was.
#include "guides/step_guide.h"
#include "support/png_parts.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

// Xlib last: its macros clash with Qt headers.
#include "x11/guides_road.h"
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

// The processor time a process has used, in clock ticks, from its status line.
qint64 processorTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces; user and system time are the 12th and 13th
    // fields after it.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// Every file under `folder` with its bytes.
QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(it.filePath(), file.readAll());
    }
    return files;
}

TEST(GuideOpenQuit, SigtermDuringTheOpensCheckEndsTheProgramAtOnce)
{
    PrivateDisplay server{QSize(1280, 800)};
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {});

    // Thirty well-formed 17000 x 17000 black steps: each takes the check most of a second.
    constexpr int side = 17000;
    const QByteArray picture = PngParts::file(PngParts::header(side, side, 8, 0), {},
                                              PngParts::zeros(PngParts::greyRowBytes(side, side)));
    StepGuide guide;
    guide.title = QStringLiteral("Many large steps");
    for (int i = 0; i < 30; ++i)
        guide.steps.append(GuideStep(QStringLiteral("Look at step %1.").arg(i + 1), picture, QPointF(0.5, 0.5)));
    const QString home = sandbox.root.filePath("home");
    GuidesRoad::plantRecentGuide(sandbox.settingsFile(), home + "/Many large steps.kelvguide", guide);

    ASSERT_TRUE(sandbox.start());
    ASSERT_FALSE(sandbox.placedMainWindow(QSize(1190, 780)).isEmpty()) << "the main window did not come up";
    sandbox.click(GuidesRoad::sidebarEntry);
    ASSERT_TRUE(waitUntil([&] { return GuidesRoad::showsList(sandbox.grabScreen()); }, 20000))
        << "the list of guides did not show";
    const QMap<QString, QByteArray> before = contents(home);
    const auto recent = [&] { return SettingsDefaults(sandbox.settingsFile()).json(StepGuideRecorder::recentKey); };
    const QJsonValue recentBefore = recent();

    // "Edit" opens the guide; the check has begun once the program has spent a second more.
    const qint64 pid = sandbox.app.processId();
    const qint64 idle = processorTicks(pid);
    ASSERT_GE(idle, 0);
    sandbox.click(GuidesRoad::firstRowEdit);
    const qint64 second = sysconf(_SC_CLK_TCK);
    ASSERT_TRUE(waitUntil([&] { return processorTicks(pid) >= idle + second; }, 60000))
        << "the open did not start";
    ASSERT_EQ(sandbox.app.state(), QProcess::Running);

    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(sandbox.app.waitForFinished(120000)) << "still running two minutes after SIGTERM";
    const qint64 took = clock.elapsed();
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(took));
    EXPECT_LE(took, 2000);
    EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox.app.exitCode(), 0);
    // The open wrote nothing: the guide, its folder and the list of recent guides as they were.
    EXPECT_EQ(contents(home).keys(), before.keys());
    EXPECT_TRUE(contents(home) == before) << "a file changed";
    EXPECT_EQ(recent(), recentBefore);
}

} // namespace
