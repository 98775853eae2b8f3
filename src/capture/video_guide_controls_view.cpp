#include "capture/video_guide_controls_view.h"

#include "capture/step_guide_recording.h"
#include "capture/video_guide_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* captionLabel(QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

VideoGuideControlsView::VideoGuideControlsView(StepGuideRecording* recorder, std::function<void()> start, QWidget* parent)
    : QWidget(parent), recorder_(recorder), start_(std::move(start))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    startButton_ = new QPushButton(QStringLiteral("Start a step guide…"), this);
    count_ = captionLabel(this, true);
    progress_ = captionLabel(this);
    problem_ = captionLabel(this);
    problem_->setStyleSheet(QStringLiteral("color: #ff9500;"));
    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    addStep_ = new QPushButton(QStringLiteral("Add step"), buttons_);
    pause_ = new QPushButton(QStringLiteral("Pause guide"), buttons_);
    finish_ = new QPushButton(QStringLiteral("Finish guide"), buttons_);
    for (QPushButton* b : {addStep_, pause_, finish_})
        row->addWidget(b);
    row->addStretch();
    column->addWidget(count_);
    column->addWidget(progress_);
    column->addWidget(problem_);
    column->addWidget(buttons_);
    column->addWidget(startButton_, 0, Qt::AlignLeft);

    connect(startButton_, &QPushButton::clicked, this, [this] {
        if (start_)
            start_();
    });
    connect(addStep_, &QPushButton::clicked, this, [this] {
        if (recorder_)
            recorder_->addManualStep();
    });
    connect(pause_, &QPushButton::clicked, this, [this] {
        if (recorder_)
            recorder_->togglePause();
    });
    connect(finish_, &QPushButton::clicked, this, [this] {
        if (recorder_)
            recorder_->finishRecording();
    });
    if (recorder_)
        connect(recorder_, &StepGuideRecording::changed, this, &VideoGuideControlsView::refresh);
    refresh();
}

void VideoGuideControlsView::setVideoPaused(bool paused)
{
    videoPaused_ = paused;
    refresh();
}

void VideoGuideControlsView::refresh()
{
    if (!recorder_) {
        hide();
        return;
    }
    const VideoGuideControls c = VideoGuideControls::of(*recorder_, videoPaused_);
    startButton_->setVisible(!c.guideRecording);
    startButton_->setEnabled(c.canStart);
    count_->setVisible(c.guideRecording);
    count_->setText(c.count);
    progress_->setVisible(c.guideRecording && !c.progress.isEmpty());
    progress_->setText(c.progress);
    problem_->setVisible(!c.problem.isEmpty());
    problem_->setText(c.problem);
    buttons_->setVisible(c.guideRecording);
    addStep_->setEnabled(c.canAddStep);
    pause_->setText(c.pauseTitle);
    pause_->setEnabled(c.canPause);
    finish_->setEnabled(c.canFinish);
}
