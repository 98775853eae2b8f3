#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class StepGuideRecording;

// The step-guide row shown while a video records: start a guide, add a step, pause or
// resume it, finish it, and its progress and problem.
class VideoGuideControlsView : public QWidget {
    Q_OBJECT
public:
    VideoGuideControlsView(StepGuideRecording* recorder, std::function<void()> start, QWidget* parent = nullptr);

    void setVideoPaused(bool paused);
    void refresh();

private:
    QPointer<StepGuideRecording> recorder_;
    std::function<void()> start_;
    bool videoPaused_ = false;
    QPushButton* startButton_;
    QLabel* count_;
    QLabel* progress_;
    QLabel* problem_;
    QWidget* buttons_;
    QPushButton* addStep_;
    QPushButton* pause_;
    QPushButton* finish_;
};
