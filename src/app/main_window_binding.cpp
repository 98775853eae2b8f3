#include "app/main_window_binding.h"

#include "app/alert_queue.h"
#include "app/app_model.h"
#include "app/content_state.h"
#include "app/detail_route.h"
#include "app/editor_page_binding.h"
#include "app/startup_checks.h"
#include "library/library.h"
#include "model/timeline.h"
#include "ui/main_window.h"
#include "ui/sidebar_view.h"

namespace {

void bindSidebar(AppModel& model, ContentState& state, SidebarView& sidebar)
{
    Library& library = model.library();
    QObject::connect(&sidebar, &SidebarView::pageChosen, &state, &ContentState::selectPage);
    QObject::connect(&sidebar, &SidebarView::recoveryRequested, &model, [&model] { model.setShowRecovery(true); });
    QObject::connect(&sidebar, &SidebarView::settingsRequested, &model, &AppModel::openSettings);
    QObject::connect(&sidebar, &SidebarView::helpRequested, &model, &AppModel::openHelp);
    QObject::connect(&sidebar, &SidebarView::pauseRequested, &model, &AppModel::togglePause);
    QObject::connect(&sidebar, &SidebarView::stopRequested, &model, &AppModel::stopRecording);

    auto highlight = [&state, &sidebar] { sidebar.setHighlighted(state.highlightedPage()); };
    QObject::connect(&state, &ContentState::pageChanged, &sidebar, highlight);
    auto count = [&library, &sidebar] { sidebar.setLibraryCount(int(library.projects().size())); };
    QObject::connect(&library, &Library::projectsChanged, &sidebar, count);
    auto recovery = [&library, &sidebar] { sidebar.setRecoveryCount(int(library.interrupted().size())); };
    QObject::connect(&library, &Library::interruptedChanged, &sidebar, recovery);
    auto recording = [&model, &sidebar] {
        sidebar.setRecording(model.recording(), model.paused(), Timeline::label(model.elapsed()));
    };
    QObject::connect(&model, &AppModel::recordingChanged, &sidebar, recording);
    QObject::connect(&model, &AppModel::pausedChanged, &sidebar, recording);
    QObject::connect(&model, &AppModel::elapsedChanged, &sidebar, recording);
    highlight();
    count();
    recovery();
    recording();
}

} // namespace

ContentState& bindMainWindow(AppModel& model, MainWindow& window, const EditorServices& editorServices)
{
    auto* state = new ContentState(model, &window);
    auto* alerts = new AlertQueue(model, &window);

    QObject::connect(&model, &AppModel::mainWindowRequested, &window, &MainWindow::showAndRaise);
    QObject::connect(&window, &MainWindow::shown, &model, [&model] {
        model.activateServices();
        runStartupChecks(model);
    });

    bindSidebar(model, *state, window.sidebar());

    // The page under any editor; the editor binding decides when an editor covers it.
    auto route = [&window, state] { window.showPage(pageWidget(state->page())); };
    QObject::connect(state, &ContentState::pageChanged, &window, route);
    route();

    QObject::connect(&model, &AppModel::noticeChanged, &window, [&model, &window] { window.showNotice(model.notice()); });
    QObject::connect(&window, &MainWindow::noticeClosed, &model, [&model] { model.setNotice({}); });
    window.showNotice(model.notice());

    // Queued: the next alert opens after the last one has finished closing.
    QObject::connect(
        alerts, &AlertQueue::currentChanged, &window, [alerts, &window] { window.showError(alerts->current()); },
        Qt::QueuedConnection);
    QObject::connect(&window, &MainWindow::errorDismissed, alerts, &AlertQueue::dismiss);
    if (!alerts->current().isNull())
        QMetaObject::invokeMethod(
            &window, [alerts, &window] { window.showError(alerts->current()); }, Qt::QueuedConnection);

    bindEditorPage(model, window, editorServices);
    return *state;
}
