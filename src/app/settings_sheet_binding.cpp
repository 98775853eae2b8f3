#include "app/settings_sheet_binding.h"

#include "app/app_model.h"
#include "app/help_view.h"
#include "app/quelno_updater.h"

#include <QPointer>

#include <memory>

void bindSettingsSheets(AppModel& model, QWidget& parent, const SettingsView::Services& services)
{
    auto settings = std::make_shared<QPointer<SettingsView>>();
    QObject::connect(&model, &AppModel::showSettingsChanged, &parent, [&model, &parent, services, settings] {
        if (!model.showSettings()) {
            if (*settings)
                (*settings)->dismiss();
            return;
        }
        if (*settings)
            return;
        auto* view = new SettingsView(model, services, &parent);
        view->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(view, &QDialog::finished, &model, [&model, settings, updater = QPointer(services.updater)] {
            *settings = nullptr;
            model.setShowSettings(false);
            if (updater)
                updater->settingsDismissed();
        });
        *settings = view;
        view->open();
    });
}

void bindHelpSheet(AppModel& model, QWidget& parent)
{
    auto help = std::make_shared<QPointer<HelpView>>();
    QObject::connect(&model, &AppModel::showHelpChanged, &parent, [&model, &parent, help] {
        if (!model.showHelp()) {
            if (*help)
                (*help)->reject();
            return;
        }
        if (*help)
            return;
        // The articles are read afresh, and search and selection start over, each time.
        auto* view = new HelpView(&parent);
        view->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(view, &QDialog::finished, &model, [&model, help] {
            *help = nullptr;
            model.setShowHelp(false);
        });
        *help = view;
        view->open();
    });
}
