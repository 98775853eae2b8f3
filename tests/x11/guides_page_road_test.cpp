// The guides page of the real program, used with the pointer and the keys: "Step guides",
// "Edit" on a five-step guide, a click on a card's picture, an instruction typed, a step moved
// down and a PDF exported; each change reaches the guide file. KELVORAN_SNAPSHOTS names a
// folder to keep screen pictures in, to look at them.
#include "guides/guide_file.h"
#include "guides/step_guide.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/guides_road.h"
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

QByteArray screenPicture(int index)
{
    QImage image(1200, 750, QImage::Format_RGB32);
    image.fill(QColor(0xF3, 0xF4, 0xF7));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 1200, 40), QColor(0x2B, 0x2F, 0x3A));
    painter.fillRect(QRect(200 + index * 60, 200 + index * 50, 300, 40), QColor(0x3D, 0x7E, 0xE0));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class GuidesPageRoad : public ::testing::Test {
protected:
    GuidesPageRoad() : sandbox(server.name(), {})
    {
        guidePath = sandbox.root.filePath("home/Set up the printer.kelvguide");
        StepGuide guide;
        guide.title = QStringLiteral("Set up the printer");
        for (int i = 0; i < 5; ++i)
            guide.steps.append(
                GuideStep(QStringLiteral("Open menu %1.").arg(i + 1), screenPicture(i), QPointF(0.1, 0.1)));
        GuidesRoad::plantRecentGuide(sandbox.settingsFile(), guidePath, guide);
        original = guide;
    }

    StepGuide onDisk() const
    {
        try {
            return GuideFile::read(guidePath, RegularFile::RefuseLinks);
        } catch (...) {
            return {};
        }
    }
    bool waitForFile(const std::function<bool(const StepGuide&)>& holds)
    {
        return waitUntil([&] { return holds(onDisk()); }, 20000);
    }
    void click(QPoint at) const { sandbox.click(at); }
    void snapshot(const QString& name) const
    {
        if (!qEnvironmentVariableIsEmpty("KELVORAN_SNAPSHOTS"))
            sandbox.grabScreen(name);
    }
    // The colour of one point of the screen.
    QColor screenColor(QPoint at) const
    {
        const QImage screen = sandbox.grabScreen();
        return screen.isNull() ? QColor() : screen.pixelColor(at);
    }
    bool showsList() const { return GuidesRoad::showsList(sandbox.grabScreen()); }
    int programWindows() const
    {
        return int(sandbox.xdotool({"search", "--onlyvisible", "--pid", QString::number(sandbox.app.processId())}).size());
    }
    // The top-level windows on screen whose name matches `pattern`.
    QStringList windows(const QString& pattern) const
    {
        return sandbox.xdotool({"search", "--onlyvisible", "--name", pattern});
    }

    PrivateDisplay server{QSize(1280, 800)};
    Sandbox sandbox;
    QString guidePath;
    StepGuide original;
};

TEST_F(GuidesPageRoad, EditAGuideWithThePointerAndTheKeys)
{
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    ASSERT_TRUE(sandbox.start());
    const QStringList main = sandbox.placedMainWindow(QSize(1190, 780));
    ASSERT_FALSE(main.isEmpty()) << "the main window did not come up";

    // The sidebar's "Step guides", then the row's "Edit".
    click(GuidesRoad::sidebarEntry);
    ASSERT_TRUE(waitUntil([&] { return showsList(); }, 20000)) << "the list of guides did not show";
    snapshot("road-organizer");
    click(GuidesRoad::firstRowEdit);
    ASSERT_TRUE(waitUntil([&] { return !showsList(); }, 20000)) << "the editor did not show";
    // The cards draw their pictures once they are laid out.
    ASSERT_TRUE(waitUntil([&] { return screenColor({370, 300}) == QColor(0x2B, 0x2F, 0x3A); }, 20000))
        << "the first card's picture did not show";
    snapshot("road-editor");

    // A click on the first card's picture moves its pointer there; the file follows.
    click({700, 500});
    ASSERT_TRUE(waitForFile([](const StepGuide& g) { return g.steps.size() == 5 && g.steps[0].click.x() > 0.3; }))
        << "the click did not reach the file";
    const QPointF moved = onDisk().steps[0].click;
    EXPECT_NEAR(moved.x(), 0.5, 0.15);
    EXPECT_NEAR(moved.y(), 0.5, 0.15);

    // Typing in the first card's instruction.
    click({596, 266});
    sandbox.xdotool({"key", "ctrl+a"});
    sandbox.xdotool({"type", "--delay", "20", "Choose Printers"});
    ASSERT_TRUE(waitForFile([](const StepGuide& g) { return g.steps.size() == 5 && g.steps[0].instruction == "Choose Printers"; }))
        << "the typed instruction did not reach the file: " << onDisk().steps.value(0).instruction.toStdString();

    // "Down" on the first card: it becomes the second step.
    click({1001, 266});
    ASSERT_TRUE(waitForFile([&](const StepGuide& g) {
        return g.steps.size() == 5 && g.steps[1].id == original.steps[0].id && g.steps[0].id == original.steps[1].id;
    })) << "the move did not reach the file";
    snapshot("road-edited");

    // Export, "PDF document…", and the save panel's suggested name.
    const int before = programWindows();
    click({1129, 55});
    ASSERT_TRUE(waitUntil([&] { return programWindows() > before; }, 20000)) << "the Export menu did not open";
    sandbox.xdotool({"key", "Down", "Return"});
    QStringList panel;
    ASSERT_TRUE(waitUntil([&] { return !(panel = windows("^Save")).isEmpty(); }, 20000)) << "no save panel";
    snapshot("road-save-panel");
    sandbox.xdotool({"windowfocus", "--sync", panel.first()});
    sandbox.xdotool({"key", "Return"});
    const QString pdf = sandbox.root.filePath("home/Set up the printer.pdf");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(pdf).size() > 1000; }, 20000)) << "no PDF";
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));

    // Choosing the page again shows the list.
    click(GuidesRoad::sidebarEntry);
    EXPECT_TRUE(waitUntil([&] { return showsList(); }, 20000)) << "choosing the page again did not show the list";
    snapshot("road-organizer-again");
}

} // namespace
