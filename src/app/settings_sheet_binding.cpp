#include "app/settings_sheet_binding.h"

#include "app/app_model.h"
#include "app/login_item.h"
#include "library/library.h"
#include "ui/help_view.h"
#include "ui/update_checker.h"

#include <QPointer>

#include <memory>

namespace {

// One sheet over `parent` while the model's flag is set: `make` builds it, closing it clears
// the flag and then runs `closed`.
template <typename Sheet>
void bindSheet(AppModel& model, QWidget& parent, void (AppModel::*changed)(), bool (AppModel::*shown)() const,
               void (AppModel::*setShown)(bool), std::function<Sheet*()> make, std::function<void(Sheet&)> close,
               std::function<void()> closed = {})
{
    auto sheet = std::make_shared<QPointer<Sheet>>();
    QObject::connect(&model, changed, &parent, [=, &model] {
        if (!(model.*shown)()) {
            if (*sheet)
                close(**sheet);
            return;
        }
        if (*sheet)
            return;
        Sheet* view = make();
        view->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(view, &QDialog::finished, &model, [=, &model] {
            *sheet = nullptr; // it goes later; the next request gets a new one
            (model.*setShown)(false);
            if (closed)
                closed();
        });
        *sheet = view;
        view->open();
    });
}

} // namespace

void bindSettingsSheets(AppModel& model, SessionState& session, QWidget& parent,
                        const SettingsView::Services& services)
{
    bindSheet<SettingsView>(
        model, parent, &AppModel::showSettingsChanged, &AppModel::showSettings, &AppModel::setShowSettings,
        [&model, &session, &parent, services] {
            return new SettingsView(model.defaults(), model.library(), session, services, &parent);
        },
        [](SettingsView& view) { view.dismiss(); },
        [updater = QPointer(services.updater)] {
            if (updater)
                updater->settingsDismissed();
        });
}

void bindHelpSheet(AppModel& model, QWidget& parent)
{
    // The articles are read afresh, and search and selection start over, each time.
    bindSheet<HelpView>(
        model, parent, &AppModel::showHelpChanged, &AppModel::showHelp, &AppModel::setShowHelp,
        [&parent] { return new HelpView(&parent); }, [](HelpView& view) { view.reject(); });
}

SettingsView::Login loginSwitch(LoginItem& item)
{
    return {[&item] { return item.enabled(); }, [&item](bool enabled) { item.setEnabled(enabled); }};
}
