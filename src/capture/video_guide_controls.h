#pragma once

#include <QString>

class StepGuideRecording;

// What the step-guide row of the recording controls shows and allows, from the guide's state
// and whether the video is paused.
struct VideoGuideControls {
    bool guideRecording = false;
    QString count;    // "Step guide: N saved"
    QString progress; // the click hint, the pending actions, or empty
    QString problem;  // empty when there is none
    QString pauseTitle;
    bool canStart = false;
    bool canAddStep = false;
    bool canPause = false;
    bool canFinish = false;

    static VideoGuideControls of(const StepGuideRecording& recorder, bool videoPaused);
};
