#pragma once

#include "capture/step_guide_recording.h"

#include <QStringList>

// A step guide whose state a test sets; it records the operations called on it.
class FakeStepGuideRecording final : public StepGuideRecording {
public:
    bool recordingValue = false;
    bool pausedValue = false;
    bool finishingValue = false;
    int pendingValue = 0;
    QString problemValue;
    int steps = 0;
    QStringList calls;

    bool recording() const override { return recordingValue; }
    bool paused() const override { return pausedValue; }
    bool finishing() const override { return finishingValue; }
    int pendingActions() const override { return pendingValue; }
    QString problem() const override { return problemValue; }
    int stepCount() const override { return steps; }

    void addManualStep() override { calls << QStringLiteral("addManualStep"); }
    void togglePause() override { calls << QStringLiteral("togglePause"); }
    void finishRecording() override { calls << QStringLiteral("finishRecording"); }
};
