// A screenshot taken with the global hot key and saved into the library shows up on the
// library page as its first card, selected.
#include "app/app_model.h"
#include "app/content_state.h"
#include "app/hotkeys.h"
#include "app/library_page_binding.h"
#include "app/main_window_binding.h"
#include "capture/capture_service.h"
#include "library/capture_grid_model.h"
#include "library/library.h"
#include "platform/memory_defaults.h"
#include "platform/x11/linux_media_access.h"
#include "platform/x11/x11_global_hotkeys.h"
#include "platform/x11/x11_screen_capture.h"
#include "support/fake_file_manager.h"
#include "ui/main_window.h"
#include "ui/sidebar_view.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QListView>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt and GoogleTest names.
#include "x11/private_display.h"

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(LibraryPageHotkey, AScreenshotByTheHotKeyAppearsFirstAndSelected)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "X11 tests need the display scripts/test starts";
    // The keys and the screen of a display of its own, so keys of tests beside it stay apart.
    PrivateDisplay display(QSize(640, 480));
    ASSERT_TRUE(display.ok());

    QTemporaryDir temp;
    MemoryDefaults defaults;
    defaults.setString("captureTarget", "display");
    defaults.setString("destination", "library");
    defaults.setBool("permissionChecklistReviewedV2", true);
    X11ScreenCapture screen(display.name());
    LinuxMediaAccess media;
    CaptureService capture(screen, screen, media, defaults);
    Library library(temp.filePath("Captures"), defaults, temp.filePath("Legacy"));
    AppModel::Services services;
    services.library = &library;
    services.capture = &capture;
    AppModel model(defaults, services);
    X11GlobalHotkeys grabber(display.name().toLocal8Bit());
    Hotkeys hotkeys(&model, grabber, defaults);
    QObject::connect(&model, &AppModel::servicesActivated, &hotkeys, &Hotkeys::registerHotkeys);

    FakeFileManager files;
    MainWindow window;
    ContentState& state = bindMainWindow(model, window);
    bindLibraryPage(model, window, state, nullptr, files);
    window.sidebar().pageButton("library")->click();
    window.show();
    auto* grid = window.findChild<QListView*>("captureGrid");
    ASSERT_NE(grid, nullptr);
    auto* cards = static_cast<CaptureGridModel*>(grid->model());
    ASSERT_TRUE(waitFor([&] { return model.didPresentStartupSetup; }));
    EXPECT_EQ(cards->rowCount(), 0);

    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    xdotool.setProcessEnvironment(env);
    xdotool.start("xdotool", {"key", "ctrl+alt+1"});
    ASSERT_TRUE(xdotool.waitForFinished(10000));

    ASSERT_TRUE(waitFor([&] { return library.projects().size() == 1 && !model.busy(); }))
        << "no screenshot saved: " << model.error().toStdString();
    const QUuid saved = library.projects().front().id;
    EXPECT_EQ(model.selection(), saved);
    ASSERT_EQ(cards->rowCount(), 1);
    EXPECT_EQ(cards->project(0).id, saved);
    EXPECT_EQ(grid->currentIndex().row(), 0) << "its card is the selected one";
    EXPECT_NE(window.editorPage(), nullptr) << "the selected screenshot opens in the editor";

    // Back from the editor: the page, with the new card still selected.
    model.setSelection({});
    EXPECT_EQ(window.shownContent(), window.findChild<QWidget*>("libraryPage"));
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(window.sidebar().highlighted(), "library");
}

} // namespace
