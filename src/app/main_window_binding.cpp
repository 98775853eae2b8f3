#include "app/main_window_binding.h"

#include "app/app_model.h"
#include "app/editor_page_binding.h"
#include "library/library.h"
#include "ui/main_window.h"

#include <QPointer>
#include <QTimer>

namespace {

// Once per launch, after the window is on screen: ask for a capture folder when none has
// been chosen yet. (The permission checklist has no settings sheet to open yet.)
void runStartupChecks(AppModel& model)
{
    if (model.didPresentStartupSetup)
        return;
    model.didPresentStartupSetup = true;
    QTimer::singleShot(0, &model, [&model] {
        if (!model.library().locationChosen())
            model.library().promptForCaptureFolder();
    });
}

} // namespace

void bindMainWindow(AppModel& model, MainWindow& window, const EditorServices& editorServices)
{
    QObject::connect(&model, &AppModel::mainWindowRequested, &window, &MainWindow::showAndRaise);
    QObject::connect(&window, &MainWindow::shown, &model, [&model] {
        model.activateServices();
        runStartupChecks(model);
    });

    // The unsaved screenshot while it is edited, or while no saved capture is selected.
    auto showPreview = [&model, &window] {
        const bool shown = model.editingClipboardPreview() || model.selection().isNull();
        window.showPreview(shown ? model.clipboardPreview() : QImage(), model.editingClipboardPreview());
    };
    QObject::connect(&model, &AppModel::clipboardPreviewChanged, &window, showPreview);
    QObject::connect(&model, &AppModel::editingClipboardPreviewChanged, &window, showPreview);
    QObject::connect(&model, &AppModel::selectionChanged, &window, showPreview);
    QObject::connect(&model, &AppModel::noticeChanged, &window, [&model, &window] { window.showNotice(model.notice()); });
    QObject::connect(&model, &AppModel::errorChanged, &window, [&model, &window] { window.showError(model.error()); });
    QObject::connect(&window, &MainWindow::errorDismissed, &model, [&model] { model.setError({}); });
    bindEditorPage(model, window, editorServices);
}
