#include "ui/hotkey_actions.h"

#include "platform/defaults.h"

#include <array>

namespace {

// Key codes of the digit keys 1 to 5 (5 is 23, not 22).
constexpr std::array<quint32, HotkeyActions::count> defaultKeyCodes{18, 19, 20, 21, 23};
constexpr quint32 defaultModifiers = Shortcut::controlKey | Shortcut::optionKey;

} // namespace

namespace HotkeyActions {

const QStringList& titles()
{
    static const QStringList titles{
        QStringLiteral("Screenshot"),     QStringLiteral("Start recording"),  QStringLiteral("Stop recording"),
        QStringLiteral("Pause / resume"), QStringLiteral("Add scroll frame"),
    };
    return titles;
}

Shortcut defaultShortcut(int action)
{
    Q_ASSERT(action >= 0 && action < count);
    return Shortcut{defaultKeyCodes[action], defaultModifiers, QString::fromUtf8("⌃⌥") + QString::number(action + 1)};
}

QString settingsKey(int action)
{
    return QStringLiteral("shortcut.%1").arg(action);
}

Shortcut shortcut(int action, const Defaults& defaults)
{
    if (auto stored = Shortcut::fromJson(defaults.json(settingsKey(action))))
        return *stored;
    return defaultShortcut(action);
}

} // namespace HotkeyActions
