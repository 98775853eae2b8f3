// A guide whose one step is a 17000 x 17000 picture, as large as the open check lets through,
// opened in the real program: while the step's card is drawn the program keeps answering, and
// SIGTERM ends it within two seconds. KELVORAN_SNAPSHOTS names a folder to keep screen
// pictures in, to look at them.
#include "guides/step_guide.h"
#include "support/large_pictures.h"
#include "support/process_memory.h"

#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>

// Xlib last: its macros clash with Qt headers.
#include "x11/guides_road.h"
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

const QColor stepColour(40, 120, 200);

// The most a process has held resident, from its status.
qint64 peakMegabytes(qint64 pid)
{
    return ProcessMemory::statusBytes("VmHWM", QString::number(pid)) >> 20;
}

class HugeStepPictureRoad : public ::testing::Test {
protected:
    HugeStepPictureRoad() : sandbox(server.name(), {})
    {
        const QString guidePath = sandbox.root.filePath("home/Whole screen.kelvguide");
        StepGuide guide;
        guide.title = QStringLiteral("Whole screen");
        guide.steps.append(GuideStep(QStringLiteral("Look at the whole screen."),
                                     LargePictures::solidPng(QSize(17000, 17000), stepColour), QPointF(0.3, 0.3)));
        GuidesRoad::plantRecentGuide(sandbox.settingsFile(), guidePath, guide);
    }

    PrivateDisplay server{QSize(1280, 800)};
    Sandbox sandbox;
};

TEST_F(HugeStepPictureRoad, TheProgramAnswersAndEndsWhileTheCardIsDrawn)
{
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    ASSERT_TRUE(sandbox.start());
    const QStringList main = sandbox.placedMainWindow(QSize(1190, 780));
    ASSERT_FALSE(main.isEmpty()) << "the main window did not come up";

    // The sidebar's "Step guides", then the row's "Edit": the card starts drawing its picture.
    sandbox.click(GuidesRoad::sidebarEntry);
    ASSERT_TRUE(waitUntil([&] { return GuidesRoad::showsList(sandbox.grabScreen()); }, 20000))
        << "the list of guides did not show";
    sandbox.click(GuidesRoad::firstRowEdit);
    // Opening reads the whole picture once to check it; then the editor shows, its card first
    // in a grey of its own while it draws.
    QImage shown;
    ASSERT_TRUE(waitUntil(
        [&] {
            shown = sandbox.grabScreen(QStringLiteral("huge-step-drawing"));
            return !GuidesRoad::showsList(shown);
        },
        240000))
        << "the editor did not show";
    const QColor card = shown.pixelColor(692, 600);
    EXPECT_TRUE(card.isValid() && card != stepColour && card.red() == card.blue())
        << "the card was not being drawn: " << card.name().toStdString();

    // The program answers a second process while it draws.
    EXPECT_EQ(sandbox.request("kelvoran://library"), 0);
    std::printf("%lld MB resident at most\n", static_cast<long long>(peakMegabytes(sandbox.app.processId())));

    ASSERT_NO_FATAL_FAILURE(endWithinTwoSeconds(sandbox));
}

} // namespace
