#pragma once

#include "app/recording_actions.h"
#include "capture/capture_source.h"
#include "model/capture_format.h"
#include "model/capture_project.h"
#include "platform/task.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppModel;
class CaptureService;
class DeviceCapture;
class DeviceMonitor;
class Recorder;
class RecordingFraming;
class StepGuideRecorder;
class VideoFrames;

// The road of a screen recording: set-up (access, source, framing, countdown, package and
// first checkpoint), the running recording (ticker, pause, layout cues) and the finish (the
// tracks gathered into the project, saved, a thumbnail, the checkpoint removed). All of it
// runs on the main thread and publishes through the model.
class RecordingFlow final : public RecordingActions {
public:
    using FramingFactory =
        std::function<std::unique_ptr<RecordingFraming>(const CaptureSource& source, CaptureFormat format)>;

    struct Services {
        CaptureService* capture = nullptr;
        DeviceCapture* devices = nullptr; // the device preview's
        VideoFrames* frames = nullptr;    // the thumbnail's
        std::function<std::unique_ptr<Recorder>()> makeRecorder;
        // Absent: the chosen source is recorded as it is.
        FramingFactory makeFraming;
        // Records a step guide beside the video; absent: no guide is ever recorded.
        StepGuideRecorder* guides = nullptr;
        // The desktop shows Kelvoran's tray icon, whose menu can stop a recording.
        bool trayIcon = true;
    };

    static inline const QString savedNotice = QStringLiteral("Recording saved. Original tracks stay editable.");
    static inline const QString canceledNotice = QStringLiteral("Recording canceled.");
    static inline const QString sourceChanged = QStringLiteral("The capture source changed. Start again to reframe it.");
    static constexpr QSize thumbnailBounds{600, 400};
    static constexpr double thumbnailTime = 0.1;

    RecordingFlow(AppModel& model, Services services);
    ~RecordingFlow() override;

    void startRecording() override;
    void stopRecording() override;
    void togglePause() override;
    void switchLayout(CameraLayout layout) override;
    void cancelRecordingSetup() override;
    void restartIdlePreview(bool active) override;
    void startVideoGuide() override;

    // The recording project while it is made; nothing outside a recording.
    const std::optional<CaptureProject>& current() const { return current_; }
    bool settingUp() const { return setup_ && !setup_->isDone(); }
    const RecordingFraming* framing() const { return framing_.get(); }

private:
    struct Canceled;

    Task<void> setup(std::shared_ptr<bool> canceled);
    Task<void> runSetup(std::shared_ptr<bool> canceled);
    Task<void> abandonSetup(std::exception_ptr error);
    CaptureProject buildProject(const CaptureSource& source, bool cameraEnabled) const;
    void writeFirstCheckpoint(const CaptureProject& project) const;
    std::optional<QString> deviceID(bool enabled, const QString& key) const;
    void installPreview(DeviceMonitor& monitor);
    Task<void> idlePreview(std::optional<Task<void>> previous, std::shared_ptr<bool> stop, bool active);
    Task<void> stopIdlePreview();
    Task<void> tick(std::shared_ptr<Recorder> recorder);
    Task<void> switchPause(std::shared_ptr<Recorder> recorder);
    Task<void> addCue(std::shared_ptr<Recorder> recorder, CameraLayout layout);
    Task<void> complete(std::shared_ptr<Recorder> recorder, CaptureProject project);
    void finishSession();
    void restoreHiddenWindows();
    // Starts the guide recording on the recorded source, its pictures from the video.
    void beginVideoGuide(const std::shared_ptr<Recorder>& recorder);

    AppModel& model_;
    Services services_;
    // Values from the recorder's and the monitor's queues reach the model through it.
    // Declared before them, so it is destroyed after their queues have stopped.
    QObject receiver_;

    std::optional<Task<void>> setup_;
    std::shared_ptr<bool> setupCanceled_;
    std::optional<Task<void>> idlePreview_;
    std::shared_ptr<bool> idlePreviewStop_;
    std::unique_ptr<DeviceMonitor> monitor_;
    std::unique_ptr<RecordingFraming> framing_;
    std::shared_ptr<Recorder> recorder_;
    std::optional<CaptureProject> current_;
    std::optional<Task<void>> ticker_;
    // The recorded source, kept for a guide started later; the guide was paused with the video.
    std::optional<CaptureSource> videoGuideSource_;
    bool guidePausedWithVideo_ = false;
    bool stopAfterPause_ = false;
    bool stoppingRecording_ = false;
    // Pause switches, layout cues and the stop; each ends on its own.
    std::vector<Task<void>> running_;
};
