// The real program opening guides whose step picture is an SVG naming a file: the user's
// own picture, or a pipe. The open fails with its sentence, the named picture shows nowhere,
// the pipe is never opened, and the program still ends when asked to.
#include "guides/step_guide.h"

#include <QImage>

#include <gtest/gtest.h>

#include "support/large_pictures.h"
#include "support/naming_svg.h"
#include "support/pipe_trap.h"
// Xlib last: its macros clash with Qt headers.
#include "x11/guides_road.h"
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

class ForeignGuideApp : public ::testing::Test {
protected:
    // A guide in the recent list whose first step is `picture`, where its card would show it.
    void plantGuide(const QByteArray& picture)
    {
        QImage screen(1200, 750, QImage::Format_RGB32);
        screen.fill(QColor(0xF3, 0xF4, 0xF7));
        StepGuide guide;
        guide.title = QStringLiteral("Received guide");
        guide.steps.append(GuideStep(QStringLiteral("Look here."), picture, QPointF(0.5, 0.5)));
        guide.steps.append(GuideStep(QStringLiteral("Open the menu."), LargePictures::encoded(screen, "PNG"), QPointF(0.1, 0.1)));
        GuidesRoad::plantRecentGuide(sandbox.settingsFile(), sandbox.root.filePath("home/Received guide.kelvguide"),
                                     guide);
    }

    QImage screen() const { return sandbox.grabScreen("foreign-guide-" + QString::number(++snapshots)); }
    static int count(const QImage& image, const std::function<bool(QColor)>& matches)
    {
        int found = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found += matches(image.pixelColor(x, y)) ? 1 : 0;
        return found;
    }
    // The user's own picture is pure magenta, a colour Kelvoran never draws.
    static bool magenta(QColor c) { return c.red() > 230 && c.green() < 40 && c.blue() > 230; }
    // The organizer's problem line is set in red.
    static bool problemRed(QColor c)
    {
        return qAbs(c.red() - 0xD7) < 16 && qAbs(c.green() - 0x37) < 16 && qAbs(c.blue() - 0x2F) < 16;
    }
    PrivateDisplay server{QSize(1280, 800)};
    Sandbox sandbox{server.name(), {}};
    mutable int snapshots = 0;
};

TEST_F(ForeignGuideApp, AStepThatNamesAFileOrAPipeOpensNothing)
{
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    QImage own(400, 300, QImage::Format_RGB32);
    own.fill(Qt::magenta);
    const QString ownPath = sandbox.root.filePath("home/Pictures/holiday.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ownPath).path()));
    ASSERT_TRUE(own.save(ownPath));
    PipeTrap pipe(sandbox.root.filePath("home/pipe"));
    ASSERT_TRUE(pipe.made());
    ASSERT_FALSE(QImage::fromData(namingSvg(ownPath)).isNull()) << "Qt reads SVG here, so the refusal is tested";

    const struct {
        const char* name;
        QString named;
    } cases[] = {{"the user's picture", ownPath}, {"a pipe", sandbox.root.filePath("home/pipe")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plantGuide(namingSvg(c.named));
        ASSERT_TRUE(sandbox.start());
        const QStringList main = sandbox.placedMainWindow(QSize(1190, 780));
        ASSERT_FALSE(main.isEmpty()) << "the main window did not come up";

        // "Step guides" in the sidebar, then the row's "Edit".
        sandbox.click(GuidesRoad::sidebarEntry);
        QImage shown;
        ASSERT_TRUE(waitUntil([&] { return GuidesRoad::showsList(shown = screen()); }, 20000))
            << "the list of guides did not show";
        const int redBefore = count(shown, problemRed);
        sandbox.click(GuidesRoad::firstRowEdit);
        EXPECT_TRUE(waitUntil([&] { return count(shown = screen(), problemRed) > redBefore + 40; }, 20000))
            << "no problem line showed";
        EXPECT_EQ(count(shown, magenta), 0) << "the user's picture shows";
        EXPECT_FALSE(pipe.opened()) << "the program waited on the pipe";

        // It still answers: asked to end, it ends.
        ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
        ASSERT_TRUE(sandbox.app.waitForFinished(10000)) << "the program is stuck";
        EXPECT_EQ(sandbox.app.exitCode(), 0);
    }
}

} // namespace
