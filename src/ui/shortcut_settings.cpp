#include "app/shortcut_settings.h"

#include "app/hotkeys.h"
#include "platform/defaults.h"

#include <QJsonDocument>

ShortcutSettings::ShortcutSettings(Defaults& defaults, Hotkeys* hotkeys, std::function<void(const QString&)> reportError)
    : defaults_(defaults), hotkeys_(hotkeys), reportError_(std::move(reportError))
{
    for (int action = 0; action < Hotkeys::actionCount; ++action)
        keys_ << Hotkeys::shortcut(action, defaults_);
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
    defaults_.setJsonText(Hotkeys::settingsKey(action), QJsonDocument(shortcut.toJson()).toJson(QJsonDocument::Compact));
    registerAll();
    return true;
}

void ShortcutSettings::restoreDefaults()
{
    for (int action = 0; action < Hotkeys::actionCount; ++action)
        defaults_.remove(Hotkeys::settingsKey(action));
    for (int action = 0; action < Hotkeys::actionCount; ++action)
        keys_[action] = Hotkeys::shortcut(action, defaults_);
    registerAll();
}

void ShortcutSettings::setListening(bool listening)
{
    if (hotkeys_)
        hotkeys_->setEditing(listening);
}

void ShortcutSettings::registerAll()
{
    if (hotkeys_)
        hotkeys_->registerHotkeys();
}
