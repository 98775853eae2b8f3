#pragma once

#include "ui/shortcut_view.h"

// A row's shortcut control as the Settings list uses it: built with the shortcut to show and
// its two callbacks, refreshed with the stored value after every change.
class ShortcutRecorder final : public ShortcutView {
    Q_OBJECT
public:
    ShortcutRecorder(const Shortcut& shortcut, std::function<void(bool)> onListeningChange,
                     std::function<void(const Shortcut&)> onChange, QWidget* parent = nullptr);

    // Shows the owner's stored value; the recorder keeps none of its own.
    void updateShortcut(const Shortcut& shortcut);
};
