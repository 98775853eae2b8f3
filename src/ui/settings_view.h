#pragma once

#include <QDialog>
#include <QMap>

#include <functional>
#include <optional>

class AppModel;
class Hotkeys;
class LoginItem;
class PermissionChecklist;
class QStackedWidget;
class QTabBar;
class QuelnoUpdater;

// The Settings sheet: a header with "Done", the tab picker bound to the model's
// settingsSection, and the chosen tab. Its view-local state starts afresh with every sheet.
class SettingsView final : public QDialog {
    Q_OBJECT
public:
    // What the tabs reach beyond the model; each may be absent.
    struct Services {
        Hotkeys* hotkeys = nullptr;
        LoginItem* loginItem = nullptr;
        QuelnoUpdater* updater = nullptr;
        // The Permissions section's checklist; without one the section stays empty.
        PermissionChecklist* checklist = nullptr;
        // Why the local AI text tools cannot be used now, if they cannot.
        std::function<std::optional<QString>()> intelligenceNote;
    };

    SettingsView(AppModel& model, Services services, QWidget* parent = nullptr);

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

    AppModel& model_;
    QTabBar* picker_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* empty_ = nullptr;
    QMap<int, QWidget*> tabs_;
    QMap<int, QWidget*> scrolls_; // each tab's scroll area, by section
    bool viewedPermissions_ = false;
    bool closed_ = false;
};
