#pragma once

#include "ui/shortcut.h"

#include <QList>
#include <QString>

#include <functional>

class Defaults;

// What the Shortcuts tab does with the five hot keys: shows the stored ones, refuses a
// shortcut another action holds, stores a new one and registers the hot keys again.
class ShortcutSettings {
public:
    // What registers the hot keys with the desktop. Either may be absent (before the main
    // window activates them): then choices are stored and registering is skipped.
    struct Registration {
        std::function<void()> registerAll;
        // While a recorder listens the hot keys stay unregistered.
        std::function<void(bool listening)> setEditing;
    };

    ShortcutSettings(Defaults& defaults, Registration hotkeys, std::function<void(const QString&)> reportError);

    static QString conflictMessage();

    const QList<Shortcut>& keys() const { return keys_; }
    // A refused shortcut changes nothing and reports the conflict; false then.
    bool record(int action, const Shortcut& shortcut);
    void restoreDefaults();
    // While a recorder listens the hot keys stay unregistered.
    void setListening(bool listening);

private:
    void registerAll();

    Defaults& defaults_;
    Registration hotkeys_;
    std::function<void(const QString&)> reportError_;
    QList<Shortcut> keys_;
};
