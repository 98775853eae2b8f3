// The real program opening guides whose steps are large or hostile pictures. Steps of a few
// kilobytes that claim gigabytes are refused with the open's sentence, without decoding them;
// and SIGTERM while a guide of many large steps is checked ends the program within two
// seconds, cleanly, the open leaving everything as it was.
#include "guides/hostile_pictures.h"
#include "support/processor_time.h"
#include "guides/step_guide.h"
#include "support/large_pictures.h"
#include "support/png_parts.h"
#include "support/process_memory.h"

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

TEST(HostileGuideOpen, StepsClaimingGigabytesAreRefusedWithoutDecodingThem)
{
    PrivateDisplay server{QSize(1280, 800)};
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    constexpr int side = 17000;
    QImage screen(1200, 750, QImage::Format_RGB32);
    screen.fill(QColor(0xF3, 0xF4, 0xF7));
    const QByteArray ordinary = LargePictures::encoded(screen, "PNG");
    QByteArray palette = PngParts::file(PngParts::header(20, 10, 8, 3), PngParts::chunk("PLTE", QByteArray(771, '\x40')),
                                        PngParts::deflated(QByteArray(10 * 21, '\0')));
    const struct {
        const char* name;
        QList<QByteArray> pictures;
    } cases[] = {
        {"ten progressive JPEG steps of 17000 x 17000 pixels",
         QList<QByteArray>(10, HostilePictures::jpegClaiming({side, side}, true, "\x11\x11\x11"))},
        {"a PNG step inflating to 8 GB",
         {PngParts::file(PngParts::header(side, side, 8, 0), {},
                         PngParts::zeros(PngParts::greyRowBytes(side, side) + (quint64(8) << 30)))}},
        {"a palette PNG step of 257 entries", {palette}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(server.name(), {});
        StepGuide guide;
        guide.title = QStringLiteral("Received guide");
        for (const QByteArray& picture : c.pictures)
            guide.steps.append(GuideStep(QStringLiteral("Look here."), picture, QPointF(0.5, 0.5)));
        guide.steps.append(GuideStep(QStringLiteral("Open the menu."), ordinary, QPointF(0.1, 0.1)));
        QImage shown;
        ASSERT_NO_FATAL_FAILURE(GuidesRoad::showReceivedGuide(sandbox, guide, shown));
        const int redBefore = GuidesRoad::problemPixels(shown);

        // "Edit": the open refuses the guide, and its problem line shows over the list.
        QElapsedTimer clock;
        clock.start();
        sandbox.click(GuidesRoad::firstRowEdit);
        EXPECT_TRUE(
            waitUntil([&] { return GuidesRoad::problemPixels(shown = sandbox.grabScreen()) > redBefore + 40; }, 120000))
            << "no problem line showed";
        const qint64 peak = ProcessMemory::statusBytes("VmHWM", QString::number(sandbox.app.processId()));
        std::printf("%s: refused within %lld ms, %lld MB resident at most\n", c.name,
                    static_cast<long long>(clock.elapsed()), static_cast<long long>(peak >> 20));
        EXPECT_TRUE(GuidesRoad::showsList(shown)) << "the guide opened";
        // A step decoded whole would take over a gigabyte.
        EXPECT_LT(peak, qint64(512) << 20);

        ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
        ASSERT_TRUE(sandbox.app.waitForFinished(10000)) << "the program is stuck";
        EXPECT_EQ(sandbox.app.exitCode(), 0);
    }
}

TEST(HostileGuideOpen, SigtermDuringTheOpensCheckEndsTheProgramAtOnce)
{
    PrivateDisplay server{QSize(1280, 800)};
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {});

    // Thirty well-formed 17000 x 17000 black steps: each takes the check most of a second.
    constexpr int side = 17000;
    const QByteArray picture =
        PngParts::file(PngParts::header(side, side, 8, 0), {}, PngParts::zeros(PngParts::greyRowBytes(side, side)));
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
    ASSERT_TRUE(waitUntil([&] { return processorTicks(pid) >= idle + second; }, 60000)) << "the open did not start";
    ASSERT_EQ(sandbox.app.state(), QProcess::Running);

    ASSERT_NO_FATAL_FAILURE(endWithinTwoSeconds(sandbox));
    // The open wrote nothing: the guide, its folder and the list of recent guides as they were.
    EXPECT_EQ(contents(home).keys(), before.keys());
    EXPECT_TRUE(contents(home) == before) << "a file changed";
    EXPECT_EQ(recent(), recentBefore);
}

} // namespace
