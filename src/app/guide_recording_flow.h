#pragma once

#include "app/guide_actions.h"
#include "platform/task.h"

#include <optional>

class AppModel;
class StepGuideRecorder;

// A step guide recorded on its own, from the capture panel: the guide file, then the area as
// for a screenshot, then the recorder with its floating panel. Kelvoran's windows stay hidden
// and the model busy until the guide ends; then the guide page comes forward.
class GuideRecordingFlow final : public GuideActions {
public:
    GuideRecordingFlow(AppModel& model, StepGuideRecorder& guides);
    ~GuideRecordingFlow() override;

    void startStepGuideRecording(bool continuing) override;

private:
    Task<void> resolveAndBegin();
    void guideFinished();

    AppModel& model_;
    StepGuideRecorder& guides_;
    std::optional<Task<void>> flow_;
};
