#include "app/startup_checks.h"

#include "app/app_model.h"
#include "library/library.h"
#include "platform/defaults.h"

#include <QPointer>
#include <QTimer>

void runStartupChecks(AppModel& model)
{
    if (model.didPresentStartupSetup)
        return;
    model.didPresentStartupSetup = true;
    QTimer::singleShot(0, &model, [&model] {
        if (model.recording() || model.busy() || model.showHelp() || model.showRecovery()) {
            model.didPresentStartupSetup = false;
            return;
        }
        if (!model.library().locationChosen())
            model.library().promptForCaptureFolder();
        if (!model.defaults().boolean(QStringLiteral("permissionChecklistReviewedV2"))) {
            model.setSettingsSection(permissionsSection);
            model.setShowSettings(true);
        }
    });
}
