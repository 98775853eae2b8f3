#include "app/app_recording_model.h"

#include "app/app_model.h"

AppRecordingModel::AppRecordingModel(AppModel& model, std::function<bool()> framingOpen, QObject* parent)
    : RecordingModel(parent), model_(model), framingOpen_(std::move(framingOpen))
{
    for (auto signal : {&AppModel::recordingChanged, &AppModel::pausedChanged, &AppModel::busyChanged,
                        &AppModel::countdownChanged, &AppModel::elapsedChanged})
        connect(&model_, signal, this, &RecordingModel::stateChanged);
}

bool AppRecordingModel::recording() const
{
    return model_.recording();
}
bool AppRecordingModel::paused() const
{
    return model_.paused();
}
bool AppRecordingModel::busy() const
{
    return model_.busy();
}
int AppRecordingModel::countdown() const
{
    return model_.countdown();
}
double AppRecordingModel::elapsed() const
{
    return model_.elapsed();
}

void AppRecordingModel::togglePause()
{
    model_.togglePause();
}
void AppRecordingModel::stopRecording()
{
    model_.stopRecording();
}

void AppRecordingModel::cancelRecordingSetup()
{
    if (framingOpen_ && framingOpen_())
        return;
    model_.cancelRecordingSetup();
}

void AppRecordingModel::switchLayout(CameraLayout layout)
{
    model_.switchLayout(layout);
}
void AppRecordingModel::startVideoGuide()
{
    model_.startVideoGuide();
}
