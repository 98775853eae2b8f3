#include "app/app_recording_model.h"

#include "app/app_model.h"

AppRecordingModel::AppRecordingModel(AppModel& model, std::function<bool()> framingOpen, QObject* parent)
    : RecordingModel(parent), model_(model), framingOpen_(std::move(framingOpen))
{
    for (auto signal : {&AppModel::recordingChanged, &AppModel::pausedChanged, &AppModel::busyChanged,
                        &AppModel::countdownChanged, &AppModel::elapsedChanged, &AppModel::activeLayoutChanged})
        connect(&model_, signal, this, &RecordingModel::stateChanged);
    for (auto signal :
         {&AppModel::cameraPreviewChanged, &AppModel::microphoneLevelChanged, &AppModel::systemLevelChanged})
        connect(&model_, signal, this, &RecordingModel::inputsChanged);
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
CameraLayout AppRecordingModel::activeLayout() const
{
    return model_.activeLayout();
}
QImage AppRecordingModel::cameraPreview() const
{
    return model_.cameraPreview();
}
double AppRecordingModel::microphoneLevel() const
{
    return model_.microphoneLevel();
}
double AppRecordingModel::systemLevel() const
{
    return model_.systemLevel();
}
const Defaults& AppRecordingModel::settings() const
{
    return model_.defaults();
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
