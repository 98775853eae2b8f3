// The tray menu, the hot keys and the quit check on the real model.
#include "app/app_lifecycle.h"
#include "app/hotkeys.h"
#include "app/tray_menu.h"
#include "ui/key_table.h"

#include "app_model_fixture.h"
#include "support/fake_global_hotkeys.h"

#include <QMenu>

namespace {

QStringList titles(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        out << (action->isSeparator() ? QString("-") : action->text());
    return out;
}

QAction* find(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

const QStringList tail{"-", "Open Kelvoran", QString::fromUtf8("Send feedback…"), QString::fromUtf8("Settings…"),
                       "-", "Quit Kelvoran"};

class ModelMenus : public AppModelFixture {
protected:
    QStringList menuOfModel()
    {
        menu.clear();
        TrayMenu::fill(menu, TrayState::of(*model), model.get());
        return titles(menu);
    }
    QMenu menu;
};

TEST_F(ModelMenus, FollowTheModelThroughItsStates)
{
    const QImage tall = page(200, 500);
    showFrames({tall.copy(0, 0, 200, 300), tall.copy(0, 200, 200, 300)});
    const QStringList captureItems{"Capture screenshot", "Screenshot to clipboard", "Capture last region",
                                   "Start recording", "-"};
    EXPECT_EQ(menuOfModel(), captureItems + QStringList{"Scrolling screenshot"} + tail);

    model->takeScreenshot(std::nullopt, false, true);
    settle();
    ASSERT_EQ(model->scrollCount(), 1);
    const QStringList scrolling{"Add scroll frame", "Finish scrolling screenshot"};
    EXPECT_EQ(menuOfModel(), captureItems + scrolling + tail);
    find(menu, "Add scroll frame")->trigger();
    settle();
    EXPECT_EQ(model->scrollCount(), 2);

    makeModel(captureFolder);
    model->setCountdown(3);
    EXPECT_EQ(menuOfModel().first(), QString::fromUtf8("Recording starts in 3…"));
    model->setCountdown(0);
    model->setRecording(true);
    model->setElapsed(75);
    EXPECT_EQ(menuOfModel(),
              QStringList({QString::fromUtf8("Recording · 01:15"), "Pause", "Stop recording", "Layout"}) + tail);
    model->setPaused(true);
    EXPECT_EQ(menuOfModel(),
              QStringList({QString::fromUtf8("Paused · 01:15"), "Resume", "Stop recording", "Layout"}) + tail);
}

TEST_F(ModelMenus, TheScrollFrameHotKeyStartsThenAddsFrames)
{
    const QImage tall = page(200, 500);
    showFrames({tall.copy(0, 0, 200, 300), tall.copy(0, 200, 200, 300)});
    FakeGlobalHotkeys desktop;
    Hotkeys hotkeys(model.get(), desktop, defaults);
    hotkeys.registerHotkeys();
    const quint32 controlAlt = KeyTable::xControl | KeyTable::xMod1;

    desktop.press('5', controlAlt);
    ASSERT_TRUE(waitUntil([this] { return model->scrollCount() == 1; })) << "no scrolling screenshot started";
    settle();
    desktop.press('5', controlAlt);
    ASSERT_TRUE(waitUntil([this] { return model->scrollCount() == 2; })) << "no frame added";
    settle();
}

TEST_F(ModelMenus, QuitCheckReadsTheModel)
{
    int quits = 0;
    AppLifecycle lifecycle(model.get(), [&quits] { ++quits; });

    // An open Settings sheet is no work in progress.
    model->setShowSettings(true);
    lifecycle.quitFromMenu();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(model->error().isNull());

    model->setRecording(true);
    lifecycle.quitFromMenu();
    EXPECT_EQ(model->error(), "Stop your recording before quitting so the files can be saved.");
    EXPECT_FALSE(lifecycle.terminationReply());
    EXPECT_EQ(model->error(), "Finish your active capture or export before quitting so it can be saved.");
    EXPECT_GE(presented, 2) << "the main window is shown";
    EXPECT_EQ(quits, 1);
}

} // namespace
