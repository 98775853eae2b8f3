#pragma once

#include "app/app_controls.h"

#include <QStringList>

// A model that records the operations called on it, in order, and holds the state a test
// sets.
class FakeAppControls final : public AppControls {
public:
    bool busyValue = false;
    bool recordingValue = false;
    bool pausedValue = false;
    bool exportingValue = false;
    double elapsedValue = 0;
    int countdownValue = 0;
    int scrollCountValue = 0;
    QStringList calls;
    QStringList errors;

    bool busy() const override { return busyValue; }
    bool recording() const override { return recordingValue; }
    bool paused() const override { return pausedValue; }
    bool exporting() const override { return exportingValue; }
    double elapsed() const override { return elapsedValue; }
    int countdown() const override { return countdownValue; }
    int scrollCount() const override { return scrollCountValue; }

    void takeScreenshot(std::optional<QString> destination, bool repeatLast, bool scrolling) override
    {
        calls << QString("takeScreenshot(%1,%2,%3)")
                     .arg(destination.value_or("none"))
                     .arg(repeatLast ? "repeat" : "new")
                     .arg(scrolling ? "scrolling" : "still");
    }
    void addScrollFrame() override { calls << "addScrollFrame"; }
    void finishScrollingScreenshot() override { calls << "finishScrollingScreenshot"; }
    void saveScrollingScreenshotBeforeQuit() override { calls << "saveScrollingScreenshotBeforeQuit"; }
    void startRecording() override { calls << "startRecording"; }
    void cancelRecordingSetup() override { calls << "cancelRecordingSetup"; }
    void stopRecording() override { calls << "stopRecording"; }
    void togglePause() override { calls << "togglePause"; }
    void switchLayout(CameraLayout layout) override { calls << "switchLayout(" + layout.rawValue() + ")"; }
    void showMainWindow() override { calls << "showMainWindow"; }
    void openSettings() override { calls << "openSettings"; }
    void openHelp() override { calls << "openHelp"; }
    void setError(const QString& error) override
    {
        calls << "setError";
        errors << error;
    }
};
