#pragma once

#include "app/app_recording_model.h"
#include "app/recording_framing.h"
#include "capture/recording_overlay.h"

class AppModel;
class ScreenCapture;
struct ShareableContent;
class StepGuideRecording;
class WindowVisibility;

// Frames a recording with the on-screen overlay: the frame around the source and the
// floating controls with Record and Cancel, kept up while the recording runs.
class OverlayRecordingFraming final : public RecordingFraming {
public:
    // `windows` may be null. `trayAvailable`: the desktop shows a system tray icon. `guide`,
    // when given, is the step guide the controls show beside the recording.
    OverlayRecordingFraming(AppModel& model, ScreenCapture& screen, WindowVisibility* windows,
                            const ShareableContent& content, CaptureSource source, CaptureFormat format,
                            bool trayAvailable, StepGuideRecording* guide = nullptr);
    ~OverlayRecordingFraming() override;

    Task<std::optional<CaptureSource>> prepare() override;
    CaptureFormat format() const override { return overlay_.format(); }
    bool sourceUnavailable() const override { return overlay_.sourceUnavailable(); }
    void clearOfVideo() override;
    void close() override { overlay_.close(); }
    void cancel() override { overlay_.cancel(); }

    RecordingOverlay& overlay() { return overlay_; }

private:
    AppRecordingModel model_;
    RecordingOverlay overlay_;
};
