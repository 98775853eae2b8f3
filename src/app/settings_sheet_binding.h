#pragma once

#include "ui/settings_view.h"

class AppModel;
class LoginItem;
class QWidget;
class SessionState;

// Shows the Settings sheet over `parent` while the model's showSettings is true; closing it
// clears the flag. Opening it is then one call: AppModel::openSettings(). The sheet shows
// `session`, which must be bound to the model and outlive the sheets.
void bindSettingsSheets(AppModel& model, SessionState& session, QWidget& parent,
                        const SettingsView::Services& services);
// The General tab's switch for the autostart entry `item`, which must outlive the sheets.
SettingsView::Login loginSwitch(LoginItem& item);
// The same for the Help sheet and showHelp: AppModel::openHelp().
void bindHelpSheet(AppModel& model, QWidget& parent);
