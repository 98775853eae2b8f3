#include "capture/capture_visibility.h"
#include "model/kelv_error.h"

#include <QWindow>

#include <gtest/gtest.h>

namespace {

using CaptureVisibility::OwnProcess;

AppWindow mainWindow(std::uint32_t id)
{
    return {id, false, 0, true, false, true, false};
}

TEST(CaptureVisibility, OnlyIncludedTitledNormalNonPanelNonSheetWindowsAreCapturable)
{
    struct Row {
        const char* what;
        AppWindow window;
        bool including;
        bool capturable;
    };
    const Row rows[] = {
        {"main window, included", mainWindow(1), true, true},
        {"main window, not included", mainWindow(1), false, false},
        {"panel", {1, true, 0, true, false, true, false}, true, false},
        {"floating window", {1, false, 3, true, false, true, false}, true, false},
        {"untitled", {1, false, 0, false, false, true, false}, true, false},
        {"sheet", {1, false, 0, true, true, true, false}, true, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CaptureVisibility::isCapturable(row.window, row.including), row.capturable) << row.what;
}

TEST(CaptureVisibility, IncludedWhenTheSettingOrTheDemonstrationModeSaysSo)
{
    for (bool setting : {false, true})
        for (bool demo : {false, true}) {
            OwnProcess own;
            own.includeSetting = setting;
            own.demoEnabled = demo;
            EXPECT_EQ(CaptureVisibility::includesOwnWindows(own), setting || demo);
        }
}

class OwnWindows : public testing::Test {
protected:
    OwnWindows()
    {
        own.processID = 10;
        own.bundleIdentifier = "Kelvoran";
        own.windows = {mainWindow(1), {2, true, 3, false, false, true, false}, {3, false, 0, true, true, true, false}};
        content.applications = {{7, "Browser", "Browser"}, self, secondCopy};
        content.windows = {{1, {}, "Kelvoran", self},       {2, {}, "", self},
                           {3, {}, "Sheet", self},          {4, {}, "Web", RunningApplication{7, "Browser", "Browser"}},
                           {5, {}, "Kelvoran", secondCopy}, {6, {}, "No owner", std::nullopt}};
    }

    QList<std::uint32_t> ids(const QList<ShareableWindow>& windows)
    {
        QList<std::uint32_t> result;
        for (const ShareableWindow& w : windows)
            result.append(w.windowID);
        return result;
    }

    QList<std::uint32_t> allowed()
    {
        QList<std::uint32_t> result;
        for (const ShareableWindow& w : content.windows)
            if (CaptureVisibility::isAllowed(w, own))
                result.append(w.windowID);
        return result;
    }

    const RunningApplication self{10, "Kelvoran", "Kelvoran"};
    const RunningApplication secondCopy{11, "Kelvoran", "Kelvoran"};
    OwnProcess own;
    ShareableContent content;
};

TEST_F(OwnWindows, OffNoOwnWindowIsAllowedAndTheOwnEntriesAreExcluded)
{
    EXPECT_EQ(allowed(), (QList<std::uint32_t>{4, 6}));
    EXPECT_TRUE(CaptureVisibility::exceptedWindows(content, own).isEmpty());
    EXPECT_EQ(CaptureVisibility::excludedApplications(content, own), (QList<RunningApplication>{self, secondCopy}));

    // Not being listed is no error while own windows are left out anyway.
    content.applications = {{7, "Browser", "Browser"}};
    EXPECT_TRUE(CaptureVisibility::excludedApplications(content, own).isEmpty());
}

TEST_F(OwnWindows, IncludedTheMainWindowIsAllowedButNotPanelsSheetsOrTheOtherCopy)
{
    own.includeSetting = true;
    EXPECT_EQ(allowed(), (QList<std::uint32_t>{1, 4, 6}));
    EXPECT_EQ(ids(CaptureVisibility::exceptedWindows(content, own)), (QList<std::uint32_t>{1}));
    EXPECT_EQ(CaptureVisibility::excludedApplications(content, own), (QList<RunningApplication>{self, secondCopy}));

    content.applications = {{7, "Browser", "Browser"}, secondCopy};
    try {
        CaptureVisibility::excludedApplications(content, own);
        ADD_FAILURE() << "a missing own entry must fail while own windows are kept";
    } catch (const KelvError& e) {
        EXPECT_EQ(e.message(), "Kelvoran could not prepare its capture windows. Reopen the app and try again.");
    }
}

TEST_F(OwnWindows, OwnershipIsTheProcessOrElseTheSameWindowClass)
{
    EXPECT_TRUE(CaptureVisibility::isOwnWindow(content.windows[0], own));
    EXPECT_TRUE(CaptureVisibility::isOwnWindow(content.windows[4], own)); // same class, other process
    EXPECT_FALSE(CaptureVisibility::isOwnWindow(content.windows[3], own));
    EXPECT_FALSE(CaptureVisibility::isOwnWindow(content.windows[5], own));
    // Two missing classes count as the same.
    own.bundleIdentifier.clear();
    EXPECT_TRUE(CaptureVisibility::isOwnWindow(content.windows[5], own));
    EXPECT_FALSE(CaptureVisibility::isAllowed(content.windows[5], own));
    // Without a class of its own, only its own process counts when excluding.
    EXPECT_EQ(CaptureVisibility::excludedApplications(content, own), (QList<RunningApplication>{self}));
}

TEST(AppWindows, DescribesQtWindowsByTheirKind)
{
    struct Row {
        const char* what;
        Qt::WindowFlags flags;
        bool panel;
        bool normalLevel;
        bool titled;
    };
    const Row rows[] = {
        {"window", Qt::Window, false, true, true},
        {"dialog", Qt::Dialog, false, true, true},
        {"tool panel", Qt::Tool, true, true, true},
        {"frameless tool", Qt::Tool | Qt::FramelessWindowHint, true, true, false},
        {"on top", Qt::Window | Qt::WindowStaysOnTopHint, false, false, true},
        {"overlay", Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint, false, false, false},
        {"popup", Qt::Popup, true, false, false},
    };
    for (const Row& row : rows) {
        QWindow window;
        window.setFlags(row.flags);
        const AppWindow w = AppWindows::describe(window);
        EXPECT_EQ(w.panel, row.panel) << row.what;
        EXPECT_EQ(w.level == 0, row.normalLevel) << row.what;
        EXPECT_EQ(w.titled, row.titled) << row.what;
        EXPECT_FALSE(w.sheet) << row.what;
        EXPECT_FALSE(w.visible) << row.what;
    }

    QWindow parent;
    QWindow sheet;
    sheet.setFlags(Qt::Dialog);
    sheet.setTransientParent(&parent);
    sheet.setModality(Qt::WindowModal);
    EXPECT_TRUE(AppWindows::describe(sheet).sheet);
    sheet.setModality(Qt::NonModal);
    EXPECT_FALSE(AppWindows::describe(sheet).sheet);
}

TEST(AppWindows, ListsOnlyWindowsThatExistOnTheDisplay)
{
    QWindow shown;
    shown.resize(50, 50);
    shown.show();
    QWindow neverShown;
    const QList<AppWindow> windows = AppWindows::current();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.front().windowID, std::uint32_t(shown.winId()));
    EXPECT_TRUE(windows.front().visible);
}

} // namespace
