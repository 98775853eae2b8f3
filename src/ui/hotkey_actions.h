#pragma once

#include "ui/shortcut.h"

#include <QString>
#include <QStringList>

class Defaults;

// The five actions a global hot key can run, and where each one's shortcut is stored.
namespace HotkeyActions {

inline constexpr int count = 5;

// The action titles, in action order.
const QStringList& titles();
Shortcut defaultShortcut(int action);
// "shortcut." and the action number.
QString settingsKey(int action);
// The stored shortcut of an action (0 to 4), else its default; nothing is written back.
Shortcut shortcut(int action, const Defaults& defaults);

} // namespace HotkeyActions
