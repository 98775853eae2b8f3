#pragma once

#include "capture/recording_model.h"

#include <functional>

class AppModel;

// The recording overlay's view of the application model: its recording state and the
// recording actions, with one change signal for all of them.
class AppRecordingModel final : public RecordingModel {
    Q_OBJECT
public:
    // `framingOpen` tells whether the overlay is still framing: a Cancel then already ends
    // the set-up through the framing's own answer, so it is not passed on a second time.
    AppRecordingModel(AppModel& model, std::function<bool()> framingOpen = {}, QObject* parent = nullptr);

    bool recording() const override;
    bool paused() const override;
    bool busy() const override;
    int countdown() const override;
    double elapsed() const override;
    CameraLayout activeLayout() const override;
    QImage cameraPreview() const override;
    double microphoneLevel() const override;
    double systemLevel() const override;
    const Defaults& settings() const override;

    void togglePause() override;
    void stopRecording() override;
    void cancelRecordingSetup() override;
    void switchLayout(CameraLayout layout) override;
    void startVideoGuide() override;

private:
    AppModel& model_;
    std::function<bool()> framingOpen_;
};
