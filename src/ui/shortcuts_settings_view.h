#pragma once

#include "ui/shortcut_settings.h"

#include <QWidget>

class SessionState;
class ShortcutRecorder;

// The Shortcuts tab: one recorder per global hot key and "Restore defaults".
class ShortcutsSettingsView final : public QWidget {
    Q_OBJECT
public:
    // Refused shortcuts are reported through `session`.
    ShortcutsSettingsView(Defaults& defaults, SessionState& session, ShortcutSettings::Registration hotkeys,
                          QWidget* parent = nullptr);

    const ShortcutSettings& settings() const { return settings_; }
    ShortcutRecorder* recorder(int action) const { return recorders_.value(action); }

private:
    void showKeys();

    ShortcutSettings settings_;
    QList<ShortcutRecorder*> recorders_;
};
