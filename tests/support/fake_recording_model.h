#pragma once

#include "capture/recording_model.h"
#include "platform/memory_defaults.h"

#include <QStringList>

// A recording model that records the operations called on it and holds the state a test sets.
class FakeRecordingModel final : public RecordingModel {
public:
    bool recordingValue = false;
    bool pausedValue = false;
    bool busyValue = false;
    int countdownValue = 0;
    double elapsedValue = 0;
    CameraLayout layoutValue = CameraLayout::screen;
    QImage cameraValue;
    double microphoneValue = 0;
    double systemValue = 0;
    MemoryDefaults settingsValue;
    QStringList calls;

    bool recording() const override { return recordingValue; }
    bool paused() const override { return pausedValue; }
    bool busy() const override { return busyValue; }
    int countdown() const override { return countdownValue; }
    double elapsed() const override { return elapsedValue; }
    CameraLayout activeLayout() const override { return layoutValue; }
    QImage cameraPreview() const override { return cameraValue; }
    double microphoneLevel() const override { return microphoneValue; }
    double systemLevel() const override { return systemValue; }
    const Defaults& settings() const override { return settingsValue; }

    void togglePause() override
    {
        calls << QStringLiteral("togglePause");
        pausedValue = !pausedValue;
        emit stateChanged();
    }
    void stopRecording() override { calls << QStringLiteral("stopRecording"); }
    void cancelRecordingSetup() override { calls << QStringLiteral("cancelRecordingSetup"); }
    void switchLayout(CameraLayout layout) override
    {
        calls << QStringLiteral("switchLayout ") + layout.rawValue();
        layoutValue = layout;
        emit stateChanged();
    }
    void startVideoGuide() override { calls << QStringLiteral("startVideoGuide"); }
};
