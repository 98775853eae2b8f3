#pragma once

#include "app/recording_actions.h"
#include "model/camera_layout.h"

#include <QStringList>

// The recording flow as a list of the actions asked of it.
struct RecordingSpy : RecordingActions {
    void startRecording() override { calls.append("start"); }
    void stopRecording() override { calls.append("stop"); }
    void togglePause() override { calls.append("pause"); }
    void switchLayout(CameraLayout layout) override { calls.append("layout " + layout.rawValue()); }
    void cancelRecordingSetup() override { calls.append("cancel"); }
    void restartIdlePreview(bool active) override { calls.append(active ? "preview on" : "preview off"); }
    void startVideoGuide() override { calls.append("video guide"); }
    QStringList calls;
};
