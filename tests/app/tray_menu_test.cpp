#include "app/tray_menu.h"

#include "model/camera_layout.h"

#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// The menu as lines: "-" for separators, "(title)" for lines that cannot be chosen,
// "title >" for submenus.
QStringList lines(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            out << "-";
        else if (action->menu())
            out << action->text() + " >";
        else if (!action->isEnabled())
            out << "(" + action->text() + ")";
        else
            out << action->text();
    }
    return out;
}

const QStringList tail{"-", "Open Kelvoran", QString::fromUtf8("Send feedback…"), QString::fromUtf8("Settings…"),
                       "-", "Quit Kelvoran"};
const QStringList captureItems{"Capture screenshot", "Screenshot to clipboard", "Capture last region",
                               "Start recording", "-"};

TEST(TrayMenu, ContentsInEachState)
{
    struct Case {
        const char* what;
        TrayState state;
        QStringList expected;
    };
    const Case cases[] = {
        {"idle", {}, captureItems + QStringList{"Scrolling screenshot"} + tail},
        {"scrolling",
         {.scrollCount = 2},
         captureItems + QStringList{"Add scroll frame", "Finish scrolling screenshot"} + tail},
        {"counting down",
         {.countdown = 3},
         QStringList{QString::fromUtf8("(Recording starts in 3…)")} + captureItems + QStringList{"Scrolling screenshot"}
             + tail},
        {"recording",
         {.recording = true, .elapsed = 65.4},
         QStringList{QString::fromUtf8("(Recording · 01:05)"), "Pause", "Stop recording", "Layout >"} + tail},
        {"paused",
         {.recording = true, .paused = true, .elapsed = 3600},
         QStringList{QString::fromUtf8("(Paused · 60:00)"), "Resume", "Stop recording", "Layout >"} + tail},
    };
    for (const Case& c : cases) {
        QMenu menu;
        TrayMenu::fill(menu, c.state, nullptr);
        EXPECT_EQ(lines(menu), c.expected) << c.what;
    }
}

TEST(TrayMenu, LayoutSubmenuListsEveryLayoutInOrderWithNoneMarked)
{
    QMenu menu;
    TrayMenu::fill(menu, {.recording = true}, nullptr);
    const QMenu* layouts = nullptr;
    for (const QAction* action : menu.actions())
        if (action->menu())
            layouts = action->menu();
    ASSERT_NE(layouts, nullptr);
    QStringList expected;
    for (const CameraLayout& layout : CameraLayout::allCases())
        expected << layout.title();
    EXPECT_EQ(expected.size(), 5);
    EXPECT_EQ(lines(*layouts), expected);
    for (const QAction* action : layouts->actions())
        EXPECT_FALSE(action->isChecked());
}

TEST(TrayMenu, RebuildingReplacesTheItems)
{
    QMenu menu;
    TrayMenu::fill(menu, {.recording = true}, nullptr);
    TrayMenu::fill(menu, {}, nullptr);
    EXPECT_EQ(lines(menu), captureItems + QStringList{"Scrolling screenshot"} + tail);
    // Without a model the items do nothing rather than fail.
    for (QAction* action : menu.actions())
        if (action->text() != "Quit Kelvoran" && action->text() != QString::fromUtf8("Send feedback…"))
            action->trigger();
}

TEST(TrayMenu, LabelCarriesStateAndTime)
{
    EXPECT_EQ(TrayMenu::toolTip({}), "Kelvoran");
    EXPECT_EQ(TrayMenu::toolTip({.countdown = 2}), "2");
    EXPECT_EQ(TrayMenu::toolTip({.recording = true, .elapsed = 7}), QString::fromUtf8("Recording · 00:07"));
    EXPECT_EQ(TrayMenu::toolTip({.recording = true, .paused = true, .elapsed = 7}), QString::fromUtf8("Paused · 00:07"));
    // A recording with a countdown still set shows the recording.
    EXPECT_EQ(TrayMenu::toolTip({.countdown = 1, .recording = true}), QString::fromUtf8("Recording · 00:00"));

    auto image = [](const TrayState& s) { return TrayMenu::icon(s).pixmap(22, 22).toImage(); };
    const QImage idle = image({});
    const QImage recording = image({.recording = true});
    const QImage paused = image({.recording = true, .paused = true});
    const QImage three = image({.countdown = 3});
    const QImage two = image({.countdown = 2});
    EXPECT_FALSE(idle.isNull());
    EXPECT_NE(idle, recording);
    EXPECT_NE(recording, paused);
    EXPECT_NE(three, two);
    EXPECT_NE(three, idle);
}

} // namespace

namespace {

TEST(TrayMenuRebuild, LeavesNoOldSubmenusBehind)
{
    QMenu menu;
    for (int i = 0; i < 5; ++i) {
        TrayMenu::fill(menu, {.recording = true}, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 1);
}

} // namespace
