#include "app/menu_bar_binding.h"

#include "app/app_controls.h"
#include "app/app_lifecycle.h"
#include "app/quelno_updater.h"
#include "ui/app_commands.h"

#include <QPointer>

namespace {

// The call on the model, skipped once it is gone.
template <typename Call>
std::function<void()> onModel(AppControls* model, Call call)
{
    return [guarded = QPointer<AppControls>(model), call] {
        if (guarded)
            call(*guarded);
    };
}

} // namespace

void bindMenuBar(QMenuBar& menuBar, AppControls* model, AppLifecycle& lifecycle, QuelnoUpdater* updater)
{
    AppCommands::Actions actions;
    actions.newScreenshot = onModel(model, [](AppControls& m) { m.takeScreenshot(std::nullopt, false, false); });
    actions.newRecording = onModel(model, [](AppControls& m) { m.startRecording(); });
    actions.openSettings = onModel(model, [](AppControls& m) { m.openSettings(); });
    actions.quit = [&lifecycle] { lifecycle.requestQuit(); };
    actions.openHelp = onModel(model, [](AppControls& m) { m.openHelp(); });
    if (updater) {
        actions.checkForUpdates = [guarded = QPointer<QuelnoUpdater>(updater)] {
            if (guarded)
                guarded->checkForUpdates();
        };
    }
    AppCommands::install(menuBar, actions);
}
