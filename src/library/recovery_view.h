#pragma once

#include "model/capture_project.h"
#include "platform/task.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class FileManager;
class Library;
class QLabel;
class QListWidget;
class QPushButton;
class TrackSalvager;

// The sheet in which the user salvages interrupted recordings, shows their files or moves
// them to the Trash. Window-modal over its parent; it stays open until "Done".
class RecoveryView final : public QDialog {
    Q_OBJECT
public:
    // `select` shows a recovered recording in the main window.
    RecoveryView(Library& library, TrackSalvager& salvager, FileManager& fileManager,
                 std::function<void(const QUuid&)> select, QWidget* parent = nullptr);
    ~RecoveryView() override;

    // The recording being salvaged; while set, only "Show files" can be used.
    const std::optional<QUuid>& working() const { return working_; }
    const std::optional<QString>& message() const { return message_; }
    const std::optional<CaptureProject>& trashCandidate() const { return trashCandidate_; }

    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    static Task<void> salvage(QPointer<RecoveryView> view, CaptureProject record, Library& library,
                              TrackSalvager& salvager);
    void recover(const CaptureProject& record);
    void finishSalvage(const std::optional<QUuid>& recovered, const QString& message);
    void confirmTrash(const CaptureProject& record);
    void setWorking(const std::optional<QUuid>& working);
    void setMessage(const QString& message);
    void showRows();
    void showWorking();
    void applySecondaryStyle();
    QWidget* makeRow(const CaptureProject& record);

    // The parts of one row that change while a salvage runs.
    struct Row {
        QWidget* widget = nullptr;
        QPushButton* recover = nullptr;
        QWidget* progress = nullptr;
        QWidget* trash = nullptr;
    };

    Library& library_;
    TrackSalvager& salvager_;
    FileManager& fileManager_;
    std::function<void(const QUuid&)> select_;

    std::optional<QUuid> working_;
    std::optional<QString> message_;
    std::optional<CaptureProject> trashCandidate_;

    QPushButton* done_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QHash<QUuid, Row> rows_;
};
