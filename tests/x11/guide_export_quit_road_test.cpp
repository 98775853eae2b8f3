// SIGTERM while the real program exports a guide whose step is a large picture: the program
// ends within two seconds, with no crash, and leaves no file half-written. KELVORAN_SNAPSHOTS
// names a folder to keep screen pictures in, to look at them.
#include "guides/step_guide.h"
#include "support/large_pictures.h"
#include "support/process_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

// Xlib last: its macros clash with Qt headers.
#include "x11/guides_road.h"
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

const QSize stepSize(12000, 12000);

// When SIGTERM comes: once the export holds this much more than before it began.
struct Moment {
    const char* name;
    double pictures; // decoded step pictures
    qint64 extra;     // and bytes beside them
    int menuRow;      // in the Export menu: 1 PDF, 2 HTML
};

class GuideExportQuitRoad : public ::testing::TestWithParam<Moment> {
protected:
    GuideExportQuitRoad() : sandbox(server.name(), {})
    {
        StepGuide guide;
        guide.title = QStringLiteral("Large step");
        guide.steps.append(GuideStep(QStringLiteral("Look at the whole screen."),
                                     LargePictures::solidPng(stepSize, QColor(40, 120, 200)), QPointF(0.3, 0.3)));
        GuidesRoad::plantRecentGuide(sandbox.settingsFile(), sandbox.root.filePath("home/Large step.kelvguide"),
                                     guide);
    }

    qint64 resident() const { return ProcessMemory::statusBytes("VmRSS", QString::number(sandbox.app.processId())); }

    PrivateDisplay server{QSize(1280, 800)};
    Sandbox sandbox;
};

TEST_P(GuideExportQuitRoad, SigtermDuringAnExportEndsTheProgramAndLeavesNoPartOfIt)
{
    const Moment moment = GetParam();
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    ASSERT_TRUE(sandbox.start());
    ASSERT_FALSE(sandbox.placedMainWindow(QSize(1190, 780)).isEmpty()) << "the main window did not come up";
    sandbox.click(GuidesRoad::sidebarEntry);
    ASSERT_TRUE(waitUntil([&] { return GuidesRoad::showsList(sandbox.grabScreen()); }, 20000))
        << "the list of guides did not show";
    sandbox.click(GuidesRoad::firstRowEdit);
    ASSERT_TRUE(waitUntil([&] { return !GuidesRoad::showsList(sandbox.grabScreen()); }, 240000))
        << "the editor did not show";

    // Export, "PDF document…" or "HTML web guide…", and the save panel's suggested name.
    const auto programWindows = [&] {
        return sandbox.xdotool({"search", "--onlyvisible", "--pid", QString::number(sandbox.app.processId())}).size();
    };
    const qsizetype before = programWindows();
    sandbox.click({1129, 55});
    ASSERT_TRUE(waitUntil([&] { return programWindows() > before; }, 20000)) << "the Export menu did not open";
    for (int row = 0; row < moment.menuRow; ++row)
        sandbox.xdotool({"key", "Down"});
    sandbox.xdotool({"key", "Return"});
    QStringList panel;
    ASSERT_TRUE(waitUntil(
        [&] { return !(panel = sandbox.xdotool({"search", "--onlyvisible", "--name", "^Save"})).isEmpty(); }, 20000))
        << "no save panel";
    sandbox.xdotool({"windowfocus", "--sync", panel.first()});
    const qint64 residentBefore = resident();
    sandbox.xdotool({"key", "Return"});
    const qint64 picture = qint64(stepSize.width()) * stepSize.height() * 4;
    const qint64 above = qint64(picture * moment.pictures) + moment.extra;
    ASSERT_TRUE(waitUntil([&] { return resident() > residentBefore + above; }, 120000))
        << "the export did not reach the moment";
    sandbox.grabScreen(QStringLiteral("guide-export-under-way"));

    ASSERT_NO_FATAL_FAILURE(endWithinTwoSeconds(sandbox));

    // The document is whole or absent, and nothing else of the export is left.
    const QDir home(sandbox.root.filePath("home"));
    const QString document = moment.menuRow == 1 ? QStringLiteral("Large step.pdf") : QStringLiteral("Large step.html");
    for (const QString& name : home.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(QStringLiteral("Large step")) || name == QStringLiteral("Large step.kelvguide"))
            continue;
        ASSERT_EQ(name, document) << "left behind";
        QFile written(home.filePath(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll().trimmed();
        if (moment.menuRow == 1)
            EXPECT_TRUE(bytes.startsWith("%PDF-") && bytes.endsWith("%%EOF")) << "the PDF is not whole";
        else
            EXPECT_TRUE(bytes.endsWith("</html>")) << "the page is not whole";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, GuideExportQuitRoad,
    // Half the picture read; or all of it, and a band of it being stored in the PDF beside it;
    // or all of it and the first of its rows filtered for the page's PNG.
    testing::Values(Moment{"Reading", 0.5, 0, 1}, Moment{"Drawing", 1.0, qint64(48) << 20, 1},
                    Moment{"Encoding", 1.0, qint64(8) << 20, 2}),
    [](const testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

} // namespace
