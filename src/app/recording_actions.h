#pragma once

#include "model/camera_layout.h"

// The recording flows the application model hands over to: set-up and start, stop,
// pause, live layout changes and the step guide beside a recording.
class RecordingActions {
public:
    virtual ~RecordingActions() = default;

    virtual void startRecording() = 0;
    virtual void stopRecording() = 0;
    virtual void togglePause() = 0;
    virtual void switchLayout(CameraLayout layout) = 0;
    virtual void cancelRecordingSetup() = 0;
    virtual void restartIdlePreview(bool active) = 0;
    virtual void startVideoGuide() = 0;
};
