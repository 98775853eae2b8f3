#pragma once

#include "app/settings_view.h"

class AppModel;
class QWidget;

// Shows the Settings sheet over `parent` while the model's showSettings is true, and the
// Help sheet while showHelp is; closing a sheet clears its flag. Opening either is then one
// call: AppModel::openSettings() or AppModel::openHelp().
void bindSettingsSheets(AppModel& model, QWidget& parent, const SettingsView::Services& services);
