#pragma once

#include "app/settings_view.h"

class AppModel;
class QWidget;

// Shows the Settings sheet over `parent` while the model's showSettings is true; closing it
// clears the flag. Opening it is then one call: AppModel::openSettings().
void bindSettingsSheets(AppModel& model, QWidget& parent, const SettingsView::Services& services);
// The same for the Help sheet and showHelp: AppModel::openHelp().
void bindHelpSheet(AppModel& model, QWidget& parent);
