#include "app/recovery_sheet_binding.h"

#include "app/app_model.h"
#include "library/recovery_view.h"

#include <QPointer>

#include <memory>

void bindRecoverySheet(AppModel& model, QWidget& parent, TrackSalvager& salvager, FileManager& fileManager)
{
    auto sheet = std::make_shared<QPointer<RecoveryView>>();
    QObject::connect(&model, &AppModel::showRecoveryChanged, &parent, [&model, &parent, &salvager, &fileManager, sheet] {
        if (!model.showRecovery()) {
            if (*sheet)
                (*sheet)->reject();
            return;
        }
        if (*sheet)
            return;
        auto* view = new RecoveryView(
            model.library(), salvager, fileManager, [&model](const QUuid& id) { model.setSelection(id); }, &parent);
        view->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(view, &QDialog::finished, &model, [&model, sheet] {
            *sheet = nullptr; // it goes later; the next request gets a new one
            model.setShowRecovery(false);
        });
        *sheet = view;
        view->open();
    });
}
