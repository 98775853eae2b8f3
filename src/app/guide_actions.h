#pragma once

// Step-guide recording started from the capture panel: a new guide, or more steps for
// the open one.
class GuideActions {
public:
    virtual ~GuideActions() = default;

    virtual void startStepGuideRecording(bool continuing) = 0;
};
