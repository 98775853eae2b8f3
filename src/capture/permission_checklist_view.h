#pragma once

#include <QWidget>

class PermissionChecklist;
class QLabel;
class QPushButton;

// The permissions page: screen capture, microphone and camera access, each with what it is
// for and a button for what is missing, and a check again. Refreshed when it appears and
// each time Kelvoran becomes active.
class PermissionChecklistView final : public QWidget {
    Q_OBJECT

public:
    // `checklist` must outlive the view.
    explicit PermissionChecklistView(PermissionChecklist& checklist, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QLabel* status = nullptr;
        QPushButton* button = nullptr;
    };

    Row addRow(class QVBoxLayout* section, const QString& title, const QString& description);
    void refreshRows();
    static void showStatus(QLabel* label, const QString& text, bool allowed);

    PermissionChecklist& checklist_;
    Row screen_;
    Row microphone_;
    Row camera_;
    QLabel* unavailable_ = nullptr;
    QLabel* issue_ = nullptr;
    QPushButton* again_ = nullptr;
};
