#include "guides/video_guide_recording.h"

#include "guides/step_guide_recorder.h"

VideoGuideRecording::VideoGuideRecording(StepGuideRecorder& recorder, QObject* parent)
    : StepGuideRecording(parent), recorder_(recorder)
{
    for (auto signal : {&StepGuideRecorder::recordingChanged, &StepGuideRecorder::pausedChanged,
                        &StepGuideRecorder::finishingChanged, &StepGuideRecorder::pendingActionsChanged,
                        &StepGuideRecorder::problemChanged, &StepGuideRecorder::guideChanged})
        connect(&recorder_, signal, this, &StepGuideRecording::changed);
}

bool VideoGuideRecording::recording() const
{
    return recorder_.recording();
}

bool VideoGuideRecording::paused() const
{
    return recorder_.paused();
}

bool VideoGuideRecording::finishing() const
{
    return recorder_.finishing();
}

int VideoGuideRecording::pendingActions() const
{
    return recorder_.pendingActions();
}

QString VideoGuideRecording::problem() const
{
    return recorder_.problem();
}

int VideoGuideRecording::stepCount() const
{
    return int(recorder_.guide().steps.size());
}

void VideoGuideRecording::addManualStep()
{
    recorder_.addManualStep();
}

void VideoGuideRecording::togglePause()
{
    recorder_.togglePause();
}

void VideoGuideRecording::finishRecording()
{
    recorder_.finishRecording();
}
