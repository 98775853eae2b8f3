#pragma once

#include "capture/step_guide_recording.h"

class StepGuideRecorder;

// The guide recorder as the recording controls see the guide beside a video.
class VideoGuideRecording final : public StepGuideRecording {
    Q_OBJECT
public:
    explicit VideoGuideRecording(StepGuideRecorder& recorder, QObject* parent = nullptr);

    bool recording() const override;
    bool paused() const override;
    bool finishing() const override;
    int pendingActions() const override;
    QString problem() const override;
    int stepCount() const override;

    void addManualStep() override;
    void togglePause() override;
    void finishRecording() override;

private:
    StepGuideRecorder& recorder_;
};
