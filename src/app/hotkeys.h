#pragma once

#include "ui/hotkey_actions.h"
#include "ui/shortcut_settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class AppControls;
class Defaults;
class GlobalHotkeys;

// The five global hot keys: registers each action's stored shortcut with the desktop and runs
// the action on the model when its keys are pressed. While a shortcut recorder listens, none
// is registered, so the keys pressed reach the recorder.
class Hotkeys final : public QObject {
    Q_OBJECT
public:
    static constexpr int actionCount = HotkeyActions::count;

    Hotkeys(AppControls* model, GlobalHotkeys& grabber, Defaults& defaults, QObject* parent = nullptr);

    // The action titles, in action order.
    static const QStringList& actions() { return HotkeyActions::titles(); }
    static Shortcut defaultShortcut(int action) { return HotkeyActions::defaultShortcut(action); }
    // "shortcut." and the action number.
    static QString settingsKey(int action) { return HotkeyActions::settingsKey(action); }
    // The stored shortcut of an action (0 to 4), else its default; nothing is written back.
    static Shortcut shortcut(int action, const Defaults& defaults) { return HotkeyActions::shortcut(action, defaults); }
    static QString failureMessage(const QStringList& refusedTitles);

    // Drops every registration and registers the five stored shortcuts again; refused ones
    // are reported once through the model's error. Does nothing while editing.
    void registerHotkeys();
    void setEditing(bool editing);
    // Registering and editing for the Shortcuts tab, held weakly.
    ShortcutSettings::Registration registration();

    bool editingShortcut() const { return editingShortcut_; }
    const QStringList& failures() const { return failures_; }

private:
    void unregisterAll();
    void perform(quint32 action);

    QPointer<AppControls> model_;
    GlobalHotkeys& grabber_;
    Defaults& defaults_;
    QList<int> refs_;
    bool handlerInstalled_ = false;
    QStringList failures_;
    bool editingShortcut_ = false;
};
