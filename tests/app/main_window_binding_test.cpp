// The main window shows what the model publishes and is the window the model presents.
#include "app/main_window_binding.h"

#include "app_model_fixture.h"
#include "app/alert_queue.h"
#include "app/content_state.h"
#include "app/screenshot_flow.h"
#include "guides/step_guide_recorder.h"
#include "library/library_fixture.h"
#include "ui/main_window.h"
#include "ui/sidebar_view.h"

#include <QLabel>
#include <QScopeGuard>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace {

using MainWindowBinding = AppModelFixture;

QMessageBox* openAlert(MainWindow& window)
{
    QMessageBox* alert = nullptr;
    waitUntil([&] {
        alert = window.findChild<QMessageBox*>();
        return alert && alert->isVisible();
    });
    return alert && alert->isVisible() ? alert : nullptr;
}

TEST_F(MainWindowBinding, ShowsNoticeBannerAndIsPresentedByTheModel)
{
    int activated = 0;
    QObject scope; // the model outlives this test: its connection ends with the counter
    QObject::connect(model.get(), &AppModel::servicesActivated, &scope, [&] { ++activated; });
    defaults.setBool("permissionChecklistReviewedV2", true);

    MainWindow window;
    bindMainWindow(*model, window);
    window.show();
    EXPECT_EQ(activated, 1) << "the first show activates the services";

    window.hide();
    model->showMainWindow();
    EXPECT_TRUE(window.isVisible());

    QImage shot(40, 30, QImage::Format_RGB32);
    shot.fill(Qt::red);
    model->screenshots().openInEditor(shot);
    EXPECT_EQ(window.shownNotice(), "Screenshot ready to edit. Save when you are ready.");
    EXPECT_NE(window.editorPage(), nullptr);
    EXPECT_EQ(window.shownContent(), window.editorPage()) << "the banner stays under an editor";

    window.findChild<QToolButton*>("closeNotice")->click();
    EXPECT_TRUE(model->notice().isNull());
    EXPECT_TRUE(window.shownNotice().isEmpty());
}

TEST_F(MainWindowBinding, AlertShowsTheModelErrorThenTheLibraryProblemAndOkClearsEach)
{
    defaults.setBool("permissionChecklistReviewedV2", true);
    MainWindow window;
    bindMainWindow(*model, window);
    window.show();

    model->setError("The capture region is invalid. Select the area again.");
    library->setProblem(QString("Kelvoran could not save the capture."));
    QMessageBox* alert = openAlert(window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Kelvoran");
    EXPECT_EQ(window.shownError(), "The capture region is invalid. Select the area again.");

    alert->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitUntil([&] { return window.shownError() == "Kelvoran could not save the capture."; }))
        << "the library's problem is not dropped with the model's error";
    EXPECT_TRUE(model->error().isNull());
    EXPECT_TRUE(library->problem().has_value());

    openAlert(window)->button(QMessageBox::Ok)->click();
    spin(50);
    EXPECT_FALSE(library->problem().has_value());
    EXPECT_TRUE(window.shownError().isEmpty()) << "after OK neither alert comes back";
}

TEST_F(MainWindowBinding, SidebarFollowsTheModel)
{
    defaults.setBool("permissionChecklistReviewedV2", true);
    MainWindow window;
    ContentState& state = bindMainWindow(*model, window);
    SidebarView& sidebar = window.sidebar();
    EXPECT_EQ(sidebar.highlighted(), "capture");

    sidebar.pageButton("favorites")->click();
    EXPECT_EQ(state.page(), "favorites");
    EXPECT_EQ(window.shownPage(), "library") << "favourites are the library page";
    EXPECT_EQ(sidebar.highlighted(), "favorites");

    // A selected capture's editor removes the highlight; choosing the same page closes it.
    model->setSelection(QUuid::createUuid());
    EXPECT_EQ(sidebar.highlighted(), "");
    sidebar.pageButton("favorites")->click();
    EXPECT_TRUE(model->selection().isNull());
    EXPECT_EQ(sidebar.highlighted(), "favorites");

    model->setRecording(true);
    model->setElapsed(65);
    EXPECT_TRUE(sidebar.findChild<QWidget*>("recordingRow")->isVisibleTo(&sidebar));
    model->setRecording(false);
    EXPECT_FALSE(sidebar.findChild<QWidget*>("recordingRow")->isVisibleTo(&sidebar));

    // The recovery link, shown only with interrupted recordings, opens the recovery sheet.
    QPushButton* recover = nullptr;
    for (QPushButton* button : sidebar.findChildren<QPushButton*>()) {
        if (button->text().startsWith("Recover recordings"))
            recover = button;
    }
    ASSERT_NE(recover, nullptr);
    EXPECT_FALSE(recover->isVisibleTo(&sidebar));
    sidebar.setRecoveryCount(2);
    EXPECT_TRUE(recover->isVisibleTo(&sidebar));
    EXPECT_EQ(recover->text(), "Recover recordings (2)");
    recover->click();
    EXPECT_TRUE(model->showRecovery());
}

// Choosing "Step guides" shows the list of guides, even when a guide's editor was showing;
// the request to show the open guide shows its editor and is lowered again.
TEST_F(MainWindowBinding, GuidesPageOpensOnTheListAndOnRequestOnTheEditor)
{
    defaults.setBool("permissionChecklistReviewedV2", true);
    MainWindow window;
    ContentState& state = bindMainWindow(*model, window);
    StepGuideRecorder guides;
    state.setGuides(&guides);
    guides.setShowingEditor(true);
    model->setSelection(QUuid::createUuid());

    window.sidebar().pageButton("guides")->click();
    EXPECT_EQ(state.page(), "guides");
    EXPECT_FALSE(guides.showingEditor());
    EXPECT_TRUE(model->selection().isNull());

    state.selectPage("library");
    model->setSelection(QUuid::createUuid());
    model->setEditingClipboardPreview(true);
    model->setShowStepGuide(true);
    EXPECT_EQ(state.page(), "guides");
    EXPECT_TRUE(guides.showingEditor());
    EXPECT_FALSE(model->showStepGuide());
    EXPECT_TRUE(model->selection().isNull());
    EXPECT_FALSE(model->editingClipboardPreview());

    // Choosing the page again, while it is the page already, shows the list.
    window.sidebar().pageButton("guides")->click();
    EXPECT_FALSE(guides.showingEditor());
}

TEST_F(MainWindowBinding, ATrashedCapturesEditorGivesWayToThePage)
{
    LibraryFixture::OwnDataHome dataHome(temp.filePath("data"));
    defaults.setBool("permissionChecklistReviewedV2", true);
    MainWindow window;
    ContentState& state = bindMainWindow(*model, window);
    auto* libraryPage = new QWidget;
    window.setPage("library", libraryPage);
    state.selectPage("library");

    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const CaptureProject shot =
        library->addScreenshot(LibraryFixture::pngBytes(picture), library->newScreenshotURL("Shot"),
                               CaptureProject("Shot", "image", 30, 20));
    model->setSelection(shot.id);
    ASSERT_NE(window.editorPage(), nullptr);
    EXPECT_EQ(window.shownContent(), window.editorPage());

    library->moveToTrash(shot);
    EXPECT_EQ(window.editorPage(), nullptr);
    EXPECT_EQ(window.shownContent(), libraryPage);
    EXPECT_EQ(model->selection(), shot.id) << "the stale selection is not an error; the page shows";
}

TEST_F(MainWindowBinding, FirstShowAsksForACaptureFolderOnceWhenNoneIsChosen)
{
    struct Case {
        bool folderChosen;
        int asks;
    } cases[] = {{false, 1}, {true, 0}};
    for (const Case& c : cases) {
        asker.asked = 0;
        makeModel(c.folderChosen ? std::optional(captureFolder) : std::nullopt);
        MainWindow window;
        bindMainWindow(*model, window);
        window.show();
        window.hide();
        window.show(); // shown again in the same launch: no second question
        spin(50);
        EXPECT_EQ(asker.asked, c.asks) << "folder chosen: " << c.folderChosen;
        EXPECT_TRUE(model->didPresentStartupSetup);
    }
}

TEST_F(MainWindowBinding, FirstLaunchAsksForTheFolderThenOpensSettingsOnPermissions)
{
    makeModel(std::nullopt);
    QStringList order;
    asker.onAsk = [&] { order.append("folder"); };
    const auto forget = qScopeGuard([this] { asker.onAsk = nullptr; }); // the asker outlives the list
    QObject scope; // the model outlives this test: its connection ends with the list
    QObject::connect(model.get(), &AppModel::showSettingsChanged, &scope, [&] {
        if (model->showSettings())
            order.append("settings " + QString::number(model->settingsSection()));
    });
    MainWindow window;
    bindMainWindow(*model, window);
    window.show();
    spin(50);
    EXPECT_EQ(order, QStringList({"folder", "settings 4"}));
}

TEST_F(MainWindowBinding, StartupCheckWaitsWhileRecordingBusyOrASheetIsUp)
{
    struct Case {
        const char* what;
        std::function<void(AppModel&, bool)> set;
    } cases[] = {
        {"recording", [](AppModel& m, bool on) { m.setRecording(on); }},
        {"busy", [](AppModel& m, bool on) { m.setBusy(on); }},
        {"recovery sheet", [](AppModel& m, bool on) { m.setShowRecovery(on); }},
    };
    for (const Case& c : cases) {
        asker.asked = 0;
        makeModel(std::nullopt);
        MainWindow window;
        bindMainWindow(*model, window);
        c.set(*model, true);
        window.show();
        spin(50);
        EXPECT_EQ(asker.asked, 0) << c.what;
        EXPECT_FALSE(model->didPresentStartupSetup) << c.what;

        c.set(*model, false);
        window.hide();
        window.show();
        spin(50);
        EXPECT_EQ(asker.asked, 1) << c.what << ": asked at the next appearance";
    }
}

TEST_F(MainWindowBinding, ReviewedChecklistAndChosenFolderShowNothing)
{
    defaults.setBool("permissionChecklistReviewedV2", true);
    int settings = 0;
    QObject scope; // the model outlives this test: its connection ends with the counter
    QObject::connect(model.get(), &AppModel::showSettingsChanged, &scope, [&] { settings += model->showSettings(); });
    MainWindow window;
    bindMainWindow(*model, window);
    window.show();
    spin(50);
    EXPECT_EQ(asker.asked, 0);
    EXPECT_EQ(settings, 0);
}

} // namespace
