#pragma once

#include "ui/settings_view.h"

#include <QScrollArea>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The General tab: capture options, local AI, start at login, storage and privacy, updates.
class GeneralSettingsView final : public QScrollArea {
    Q_OBJECT
public:
    // `checkedRecordings` closes the sheet after "Check interrupted recordings" scanned.
    GeneralSettingsView(Defaults& defaults, Library& library, SessionState& session,
                        const SettingsView::Services& services, std::function<void()> checkedRecordings,
                        QWidget* parent = nullptr);

private:
    void refreshStates();
    void setLogin(bool enabled);
    void checkInterruptedRecordings();

    Library& library_;
    SessionState& session_;
    std::optional<SettingsView::Login> loginItem_;
    std::function<void()> checkedRecordings_;
    QCheckBox* include_ = nullptr;
    QCheckBox* login_ = nullptr;
    QLabel* path_ = nullptr;
    QPushButton* location_ = nullptr;
    QPushButton* reveal_ = nullptr;
};
