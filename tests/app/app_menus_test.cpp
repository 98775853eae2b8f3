// What each menu item calls on the model, in the tray menu and in the menu bar.
#include "app/app_lifecycle.h"
#include "app/menu_bar_binding.h"
#include "app/tray_menu.h"

#include "support/fake_app_controls.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

QAction* find(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
        if (action->menu())
            if (QAction* inner = find(*action->menu(), title))
                return inner;
    }
    return nullptr;
}

QStringList callsOf(const TrayState& state, const QString& title)
{
    FakeAppControls model;
    QMenu menu;
    TrayMenu::fill(menu, state, &model);
    QAction* action = find(menu, title);
    if (!action)
        return {"missing " + title};
    action->trigger();
    return model.calls;
}

TEST(AppMenus, TrayItemsCallTheirOperations)
{
    struct Case {
        TrayState state;
        const char* title;
        QStringList expected;
    };
    const TrayState idle{};
    const TrayState scrolling{.scrollCount = 1};
    const TrayState recording{.recording = true};
    const TrayState paused{.recording = true, .paused = true};
    const Case cases[] = {
        {idle, "Capture screenshot", {"takeScreenshot(none,new,still)"}},
        {idle, "Screenshot to clipboard", {"takeScreenshot(clipboard,new,still)"}},
        {idle, "Capture last region", {"takeScreenshot(none,repeat,still)"}},
        {idle, "Start recording", {"startRecording"}},
        {idle, "Scrolling screenshot", {"takeScreenshot(none,new,scrolling)"}},
        {scrolling, "Add scroll frame", {"addScrollFrame"}},
        {scrolling, "Finish scrolling screenshot", {"finishScrollingScreenshot"}},
        {recording, "Pause", {"togglePause"}},
        {paused, "Resume", {"togglePause"}},
        {recording, "Stop recording", {"stopRecording"}},
        {recording, "Picture in picture", {"switchLayout(pip)"}},
        {idle, "Open Kelvoran", {"showMainWindow"}},
        {idle, "Settings…", {"openSettings"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callsOf(c.state, QString::fromUtf8(c.title)), c.expected) << c.title;
}

TEST(AppMenus, TrayQuitGoesThroughTheCheck)
{
    FakeAppControls model;
    model.recordingValue = true;
    int quits = 0;
    AppLifecycle lifecycle(&model, [&quits] { ++quits; });
    QMenu menu;
    TrayMenu::fill(menu, TrayState::of(model), &model, &lifecycle);
    find(menu, "Quit Kelvoran")->trigger();
    EXPECT_EQ(model.errors, QStringList{"Stop your recording before quitting so the files can be saved."});
    EXPECT_EQ(quits, 0);
    lifecycle.setModel(nullptr);
    find(menu, "Quit Kelvoran")->trigger();
    EXPECT_EQ(quits, 1);
}

TEST(AppMenus, MenuBarCommandsWithCtrlShortcuts)
{
    FakeAppControls model;
    AppLifecycle lifecycle(&model, [] {});
    QMenuBar bar;
    bindMenuBar(bar, &model, lifecycle);
    QStringList menus;
    for (const QAction* action : bar.actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Help"}));

    struct Case {
        const char* title;
        QKeySequence keys;
        QStringList expected;
    };
    const Case cases[] = {
        {"New screenshot", QKeySequence("Ctrl+N"), {"takeScreenshot(none,new,still)"}},
        {"New recording", QKeySequence("Ctrl+Shift+N"), {"startRecording"}},
        {"Settings…", QKeySequence("Ctrl+,"), {"openSettings"}},
        {"Kelvoran Help", QKeySequence(), {"openHelp"}},
        {"Send feedback…", QKeySequence(), {}},
        {"Quit Kelvoran", QKeySequence("Ctrl+Q"), {}},
    };
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        QAction* action = nullptr;
        for (QAction* top : bar.actions())
            if (!action)
                action = find(*top->menu(), title);
        ASSERT_NE(action, nullptr) << c.title;
        EXPECT_EQ(action->shortcut(), c.keys) << c.title;
        EXPECT_TRUE(action->isEnabled()) << c.title;
        if (title == "Send feedback…" || title == "Quit Kelvoran")
            continue; // opens a browser; quits
        model.calls.clear();
        action->trigger();
        EXPECT_EQ(model.calls, c.expected) << c.title;
    }
}

TEST(AppMenus, MenuBarQuitDuringARecordingGivesTheGeneralMessage)
{
    FakeAppControls model;
    model.recordingValue = true;
    int quits = 0;
    AppLifecycle lifecycle(&model, [&quits] { ++quits; });
    QMenuBar bar;
    bindMenuBar(bar, &model, lifecycle);
    find(*bar.actions().first()->menu(), "Quit Kelvoran")->trigger();
    EXPECT_EQ(model.errors, QStringList{"Finish your active capture or export before quitting so it can be saved."});
    EXPECT_EQ(quits, 0);
}

} // namespace
