#include "ui/shortcut_settings.h"

#include "platform/defaults.h"
#include "ui/hotkey_actions.h"

#include <QJsonDocument>

ShortcutSettings::ShortcutSettings(Defaults& defaults, Registration hotkeys, std::function<void(const QString&)> reportError)
    : defaults_(defaults), hotkeys_(std::move(hotkeys)), reportError_(std::move(reportError))
{
    for (int action = 0; action < HotkeyActions::count; ++action)
        keys_ << HotkeyActions::shortcut(action, defaults_);
}

QString ShortcutSettings::conflictMessage()
{
    return QStringLiteral("That shortcut is already assigned to another Kelvoran action.");
}

bool ShortcutSettings::record(int action, const Shortcut& shortcut)
{
    if (action < 0 || action >= keys_.size())
        return false;
    for (int other = 0; other < keys_.size(); ++other) {
        // The label is only how the keys are shown; the same keys are the same shortcut.
        if (other != action && keys_[other].key == shortcut.key && keys_[other].modifiers == shortcut.modifiers) {
            reportError_(conflictMessage());
            return false;
        }
    }
    keys_[action] = shortcut;
    defaults_.setJsonText(HotkeyActions::settingsKey(action), QJsonDocument(shortcut.toJson()).toJson(QJsonDocument::Compact));
    registerAll();
    return true;
}

void ShortcutSettings::restoreDefaults()
{
    for (int action = 0; action < HotkeyActions::count; ++action)
        defaults_.remove(HotkeyActions::settingsKey(action));
    for (int action = 0; action < HotkeyActions::count; ++action)
        keys_[action] = HotkeyActions::shortcut(action, defaults_);
    registerAll();
}

void ShortcutSettings::setListening(bool listening)
{
    if (hotkeys_.setEditing)
        hotkeys_.setEditing(listening);
}

void ShortcutSettings::registerAll()
{
    if (hotkeys_.registerAll)
        hotkeys_.registerAll();
}
