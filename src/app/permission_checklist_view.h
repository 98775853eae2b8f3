#pragma once

#include <QScrollArea>

#include <functional>

class MediaAccess;
class QLabel;
class QPushButton;

// The Permissions tab: whether the screen, the microphone and the camera can be captured,
// with the step that allows each on this system.
class PermissionChecklistView final : public QScrollArea {
    Q_OBJECT
public:
    // Either may be absent: its rows then read "Not checked".
    PermissionChecklistView(MediaAccess* media, std::function<void()> screenProbe, QWidget* parent = nullptr);

    void refresh();
    QString screenState() const;

private:
    struct Row {
        QLabel* state = nullptr;
        QPushButton* button = nullptr;
    };
    void showDevice(Row& row, int permission);

    MediaAccess* media_;
    std::function<void()> screenProbe_;
    Row screen_, microphone_, camera_;
    QLabel* unavailable_ = nullptr;
    QLabel* issue_ = nullptr;
};
