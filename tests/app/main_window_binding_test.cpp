// The main window shows what the model publishes and is the window the model presents.
#include "app/main_window_binding.h"

#include "app_model_fixture.h"
#include "app/screenshot_flow.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace {

using MainWindowBinding = AppModelFixture;

TEST_F(MainWindowBinding, ShowsPreviewNoticeAndErrorAndIsPresentedByTheModel)
{
    int activated = 0;
    QObject::connect(model.get(), &AppModel::servicesActivated, [&] { ++activated; });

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
    EXPECT_EQ(window.preview().size(), shot.size());
    EXPECT_EQ(window.statusBar()->currentMessage(), "Screenshot ready to edit. Save when you are ready.");

    // A capture saved to the library and selected takes the preview's place.
    model->setEditingClipboardPreview(false);
    model->setSelection(QUuid::createUuid());
    EXPECT_TRUE(window.preview().isNull());

    model->setError("The capture region is invalid. Select the area again.");
    ASSERT_TRUE(waitUntil([&] { return !window.shownError().isEmpty(); }));
    EXPECT_EQ(window.shownError(), "The capture region is invalid. Select the area again.");
    auto* alert = window.findChild<QMessageBox*>();
    ASSERT_NE(alert, nullptr);
    alert->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(waitUntil([&] { return model->error().isNull(); })) << "dismissing the alert clears the error";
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

} // namespace
