#pragma once

#include <QWidget>

class CapturePanel;
class QLabel;

// What the chosen camera offers in effects, read afresh every second while it is shown.
class CameraEffectsHelpView : public QWidget {
    Q_OBJECT
public:
    explicit CameraEffectsHelpView(CapturePanel& panel, QWidget* parent = nullptr);

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CapturePanel& panel_;
    QLabel* camera_ = nullptr;
    QLabel* status_ = nullptr;
    int timer_ = 0;
    void timerEvent(QTimerEvent* event) override;
};
