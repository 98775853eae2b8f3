#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;

// The main window's sidebar: the page buttons, the running recording's controls and the
// links to help, recovery and settings. It shows what it is told and reports clicks.
class SidebarView final : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(QWidget* parent = nullptr);

    // The row drawn as chosen; empty for none.
    void setHighlighted(const QString& key);
    void setLibraryCount(int count);
    // `elapsed` is the running time as shown ("01:05").
    void setRecording(bool recording, bool paused, const QString& elapsed);
    // The recovery link shows only with interrupted recordings.
    void setRecoveryCount(int count);
    // A disabled link says why in its tool tip.
    void setHelpAvailable(bool available, const QString& why = {});
    void setSettingsAvailable(bool available, const QString& why = {});

    QPushButton* pageButton(const QString& key) const { return pages_.value(key); }
    QString highlighted() const { return highlighted_; }

signals:
    void pageChosen(const QString& key);
    void helpRequested();
    void recoveryRequested();
    void settingsRequested();
    void pauseRequested();
    void stopRequested();

private:
    QHash<QString, QPushButton*> pages_;
    QString highlighted_;
    QLabel* libraryCount_ = nullptr;
    QWidget* recordingRow_ = nullptr;
    QLabel* recordingState_ = nullptr;
    QLabel* recordingTime_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* recovery_ = nullptr;
    QPushButton* settings_ = nullptr;
};
