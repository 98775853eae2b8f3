#include "app/settings_sheet_binding.h"

#include "app/app_model.h"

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
        QObject::connect(view, &QDialog::finished, &model, [&model, settings] {
            *settings = nullptr;
            model.setShowSettings(false);
        });
        *settings = view;
        view->open();
    });
}
