// The real program reading pictures that decode to far more than their header tells. A guide
// whose step is an icon around a 17000 x 17000 PNG (the icon's directory says 16 x 16, an
// Apple icon's reader gives no size, yet either decodes the entry whole, over a gigabyte) is
// refused at once with the open's sentence. A progressive JPEG of a few hundred bytes whose
// frame says 17000 x 17000 gets an unreadable card, where its decoder would have held 1.7 GB.
// Either way little memory is taken, and SIGTERM then ends the program within two seconds.
#include "guides/step_guide.h"
#include "support/icon_pictures.h"
#include "support/processor_time.h"
#include "support/written_pictures.h"
#include "support/large_pictures.h"
#include "support/process_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/guides_road.h"
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

constexpr QPoint librarySidebarEntry(83, 161);

// The library's first card, in a window placed at 1190 x 780: its picture area shows the
// mark of an unreadable picture, drawn in the placeholder's grey; a card still loading shows
// nothing there.
bool firstCardUnreadable(const QImage& screen)
{
    int marked = 0;
    for (int y = 180; y < 305; ++y)
        for (int x = 255; x < 520; ++x)
            marked += qGray(screen.pixel(x, y)) < 0xA0 ? 1 : 0;
    return marked > 30;
}

TEST(UnderstatedPicturesApp, AJpegWhoseDecoderWouldHoldGigabytesGetsAnUnreadableCard)
{
    PrivateDisplay server{QSize(1280, 800)};
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {});
    const QString screenshots = QDir(sandbox.captures()).filePath("Screenshots");
    ASSERT_TRUE(QDir().mkpath(screenshots));
    const QByteArray photo = WrittenPictures::progressiveClaiming({17000, 17000});
    ASSERT_FALSE(photo.isEmpty());
    QFile file(screenshots + "/Photo.jpg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(photo), photo.size());
    file.close();

    ASSERT_TRUE(sandbox.start());
    ASSERT_FALSE(sandbox.placedMainWindow(QSize(1190, 780)).isEmpty()) << "the main window did not come up";
    QElapsedTimer clock;
    clock.start();
    sandbox.click(librarySidebarEntry);
    const bool unreadable = waitUntil([&] { return firstCardUnreadable(sandbox.grabScreen()); }, 60000);
    const qint64 peak = ProcessMemory::statusBytes("VmHWM", QString::number(sandbox.app.processId()));
    std::printf("a %lld-byte JPEG claiming 17000 x 17000: %s within %lld ms, %lld MB resident at most\n",
                static_cast<long long>(photo.size()), unreadable ? "unreadable card" : "no unreadable card",
                static_cast<long long>(clock.elapsed()), static_cast<long long>(peak >> 20));
    EXPECT_TRUE(unreadable) << "the card did not show as an unreadable picture";
    EXPECT_LT(peak, qint64(512) << 20);

    ASSERT_NO_FATAL_FAILURE(endWithinTwoSeconds(sandbox));
}

TEST(UnderstatedPicturesApp, AnIconStepIsRefusedAtOnceAndSigtermEndsTheProgram)
{
    PrivateDisplay server{QSize(1280, 800)};
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    // About a megabyte stored, 1.1 GB decoded.
    const QByteArray entry = IconPictures::blackPng({17000, 17000});
    QImage screen(1200, 750, QImage::Format_RGB32);
    screen.fill(QColor(0xF3, 0xF4, 0xF7));
    const QByteArray ordinary = LargePictures::encoded(screen, "PNG");
    const struct {
        const char* name;
        QByteArray picture;
    } cases[] = {
        {"an icon whose directory says 16 x 16", IconPictures::ico(entry)},
        {"an Apple icon", IconPictures::icns(entry)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(server.name(), {});
        StepGuide guide;
        guide.title = QStringLiteral("Received guide");
        guide.steps.append(GuideStep(QStringLiteral("Open the menu."), ordinary, QPointF(0.1, 0.1)));
        guide.steps.append(GuideStep(QStringLiteral("Look here."), c.picture, QPointF(0.5, 0.5)));
        QImage shown;
        ASSERT_NO_FATAL_FAILURE(GuidesRoad::showReceivedGuide(sandbox, guide, shown));
        const int redBefore = GuidesRoad::problemPixels(shown);

        // "Edit": the problem line shows, or the open is still at work a second of processor
        // time later, decoding the icon's entry.
        const qint64 pid = sandbox.app.processId();
        const qint64 idle = processorTicks(pid);
        ASSERT_GE(idle, 0);
        const qint64 second = sysconf(_SC_CLK_TCK);
        QElapsedTimer clock;
        clock.start();
        sandbox.click(GuidesRoad::firstRowEdit);
        bool refused = false;
        ASSERT_TRUE(waitUntil(
            [&] {
                refused = GuidesRoad::problemPixels(shown = sandbox.grabScreen()) > redBefore + 40;
                return refused || processorTicks(pid) >= idle + second;
            },
            120000))
            << "neither a problem line nor any work";
        const qint64 peak = ProcessMemory::statusBytes("VmHWM", QString::number(pid));
        std::printf("%s: %s within %lld ms, %lld MB resident at most\n", c.name, refused ? "refused" : "still opening",
                    static_cast<long long>(clock.elapsed()), static_cast<long long>(peak >> 20));
        EXPECT_TRUE(refused) << "the open decoded the step";
        EXPECT_TRUE(GuidesRoad::showsList(shown)) << "the guide opened";
        EXPECT_LT(peak, qint64(512) << 20);

        ASSERT_NO_FATAL_FAILURE(endWithinTwoSeconds(sandbox));
    }
}

} // namespace
