#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class UpdateChecker;

// The update controls of the General tab: the checker's status with the release page of a
// newer version, automatic checks, "Check for updates…" and what the checker does and does not.
class UpdateControlsView final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateControlsView(UpdateChecker& updater, QWidget* parent = nullptr);

private:
    void refresh();

    UpdateChecker& updater_;
    QLabel* status_ = nullptr;
    QLabel* link_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    QPushButton* check_ = nullptr;
};
