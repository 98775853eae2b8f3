// Drawing in the real program: a screenshot sent to the editor, an arrow dragged onto it with
// the pointer, Backspace and a second arrow, then saved: the file carries the arrow.
#include "model/capture_project.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonObject>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

// Gives the program time to handle what xdotool sent.
void settle(int ms)
{
    waitUntil([] { return false; }, ms);
}

// Pixels of the arrow's colour (FF654F) in `image`.
int arrowPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 220 && c.green() > 80 && c.green() < 125 && c.blue() > 55 && c.blue() < 105;
        }
    return count;
}

TEST(EditorCanvasRoad, AnArrowDrawnWithThePointerIsSavedIntoTheFile)
{
    PrivateDisplay server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Sandbox sandbox(server.name(), {{"captureTarget", "display"}});
    ASSERT_TRUE(sandbox.start());
    EXPECT_EQ(sandbox.request("kelvoran://capture?destination=editor"), 0);
    const QStringList main = sandbox.mainWindow();
    ASSERT_FALSE(main.isEmpty()) << "the main window did not come up";
    sandbox.xdotool({"windowmove", "--sync", main.first(), "0", "0"});
    sandbox.xdotool({"windowsize", "--sync", main.first(), "1190", "780"});
    settle(500); // the page lays itself out

    // The picture fills most of the page below the toolbar: these points lie on it.
    auto drag = [&](QPoint from, QPoint to) {
        sandbox.drag(from, to);
        settle(200);
    };
    drag({900, 300}, {1050, 400}); // deleted again below
    sandbox.xdotool({"key", "BackSpace"});
    settle(200);
    drag({400, 300}, {600, 500});

    const QStringList panel = sandbox.savePanelAfter(main.first(), "ctrl+s");
    ASSERT_FALSE(panel.isEmpty()) << "no save panel";
    sandbox.xdotool({"windowfocus", "--sync", panel.first()});
    sandbox.xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return !sandbox.screenshots().isEmpty(); }, 20000)) << "Return did not save";

    // The screen was empty (black) when captured: the arrow's colour comes from the drawing,
    // on the left where the kept arrow lies and not on the right where the deleted one was.
    const QImage saved(sandbox.screenshots().first());
    ASSERT_EQ(saved.size(), QSize(1280, 800));
    EXPECT_GT(arrowPixels(saved, QRect(0, 0, 640, 800)), 200);
    EXPECT_EQ(arrowPixels(saved, QRect(700, 0, 580, 800)), 0);
}

} // namespace
