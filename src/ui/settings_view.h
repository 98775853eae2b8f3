#pragma once

#include "ui/shortcut_settings.h"

#include <QDialog>
#include <QMap>

#include <functional>
#include <optional>

class Defaults;
class Library;
class PermissionChecklist;
class QStackedWidget;
class QTabBar;
class SessionState;
class UpdateChecker;

// The Settings sheet: a header with "Done", the tab picker bound to the session's
// settingsSection, and the chosen tab. Its view-local state starts afresh with every sheet.
class SettingsView final : public QDialog {
    Q_OBJECT
public:
    // Opening Kelvoran at login: whether the desktop would, and changing it (which throws
    // KelvError with a sentence for the user).
    struct Login {
        std::function<bool()> enabled;
        std::function<void(bool)> setEnabled;
    };

    // What the tabs reach beyond the session; each may be absent.
    struct Services {
        ShortcutSettings::Registration hotkeys;
        std::optional<Login> login;
        UpdateChecker* updater = nullptr;
        // The Permissions section's checklist; without one the section stays empty.
        PermissionChecklist* checklist = nullptr;
        // Why the local AI text tools cannot be used now, if they cannot.
        std::function<std::optional<QString>()> intelligenceNote;
    };

    SettingsView(Defaults& defaults, Library& library, SessionState& session, Services services,
                 QWidget* parent = nullptr);

    // The content of a section (0 General, 1 Shortcuts, 2 Stream Deck, 4 Permissions).
    QWidget* tab(int section) const { return tabs_.value(section); }
    // The section whose content is shown; nothing for a value outside the table.
    QWidget* shownContent() const;
    bool viewedPermissions() const { return viewedPermissions_; }

    // "Done", Escape and "Check interrupted recordings": remember a seen checklist, then close.
    void finish();
    // Closing asked for elsewhere: the checklist flag is left alone.
    void dismiss();

    void reject() override; // Escape and the window's close button

private:
    void showSection();

    Defaults& defaults_;
    SessionState& session_;
    QTabBar* picker_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* empty_ = nullptr;
    QMap<int, QWidget*> tabs_;
    QMap<int, QWidget*> scrolls_; // each tab's scroll area, by section
    bool viewedPermissions_ = false;
    bool closed_ = false;
};
