#pragma once

#include "capture/capture_feedback.h"
#include "capture/capture_source.h"
#include "capture/recording_click_monitor.h"
#include "model/capture_project.h"
#include "model/media_file.h"
#include "model/recorded_click.h"
#include "platform/device_capture.h"
#include "platform/media_sample.h"
#include "platform/serial_queue.h"
#include "platform/task.h"

#include <QImage>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class CaptureService;
class FrameCropper;
class PointerClicks;
class ScreenCapture;
class ScreenStream;
class ScreenStreams;
class TrackFiles;
class TrackWriter;

// What a recorder records with. All of them must outlive it.
struct RecorderServices {
    CaptureService& captureService; // the stream's configuration
    ScreenStreams& screens;
    ScreenCapture& screen; // the current frame of a recorded window
    DeviceCapture& devices;
    TrackFiles& trackFiles;
    PointerClicks& clicks;
    RecordingClickMonitor::OwnWindowCapturable ownWindowCapturable = {};
    // How long sound devices may take to hand over what they still hold at the stop. Devices
    // that deliver nothing are not waited for longer.
    int soundWaitMs = 2500;
};

// Records one screen recording: the screen, and when asked a camera, a microphone and the
// computer's sound, each into its own track file of the package folder, plus the clicks.
// Every sample and click reaches the one capture queue ("com.kelvoran.capture"), which alone
// owns the recorder's state: the sources only post to it. Times are host-clock seconds
// (host_clock.h); each track is written on the recording's timeline, host time less the
// time paused so far, whose zero is the moment the recorder began to take samples.
//
// Calling order: set the callbacks, start once, then pause, elapsed, guideScreenshot and
// recordedClicks as often as wanted, stop once. A recorder is not reused.
class Recorder {
public:
    struct Result {
        QMap<QString, MediaFile> files; // by track key: "screen", "camera", "microphone", "system"
        double duration = 0;
        QStringList warnings;
    };

    // Seconds between two writes of the recovery checkpoint, at most.
    static constexpr double checkpointInterval = 2.0;
    static constexpr int framesPerSecond = 30;

    explicit Recorder(RecorderServices services);
    ~Recorder(); // stops every source and waits for the queue

    // Called on the capture queue.
    std::function<void(const QString&)> onFailure;
    std::function<void(const QImage&)> onCamera;
    std::function<void(double)> onLevel;
    std::function<void(double)> onSystemLevel;

    // Absent identifiers leave a device out; an empty one means the system's default. With
    // `recoveryProject`, `recording-in-progress.json` in `folder` is rewritten as samples are
    // written. Throws KelvError.
    Task<void> start(CaptureSource source, QString folder, std::optional<QString> cameraID,
                     std::optional<QString> microphoneID, bool systemAudio,
                     std::optional<CaptureProject> recoveryProject);
    Task<void> pause(bool paused);
    // Seconds recorded so far; it stands still while paused.
    Task<double> elapsed();
    // The last screen frame written, as it is in the file. Throws KelvError before the first.
    Task<QImage> guideScreenshot();
    // Nothing when clicks could not be watched.
    Task<std::optional<QList<RecordedClick>>> recordedClicks();
    // Finishes the track files. Throws KelvError when no screen frame was written.
    Task<Result> stop();

    // The stream ended on its own; samples are refused from now on. Any thread.
    void streamStopped(const QString& reason);

    SerialQueue& queue() { return queue_; }

private:
    // All of these run on the queue.
    void configure(const CaptureSource& source, const QString& folder, const std::optional<QString>& cameraID,
                   const std::optional<QString>& microphoneID, bool systemAudio);
    void openCamera(const QString& id, const QString& folder);
    void openMicrophone(const QString& id);
    void openSystemAudio();
    void startDevices();
    void beginAccepting();
    void stopDevices();
    // Waits, off the queue, until `ready` (run on the queue) holds or the sound wait passes.
    Task<void> waitForSound(std::function<bool()> ready);
    bool soundReached(double time) const;
    void screenFrame(MediaSample sample);
    void deviceSample(const QString& key, const DeviceSample& sample);
    void handle(MediaSample sample, const QString& key);
    void click(int button, double x, double y, double time);
    void checkpoint();
    void fail(const QString& message);
    double recordedSeconds(double now) const;
    std::optional<MediaFile> trackFile(const QString& key) const;
    void addWriter(const QString& key, const QString& folder, const QString& file, bool video, double frameSlot = 0);

    RecorderServices services_;
    std::unique_ptr<ScreenStream> stream_;
    std::vector<std::pair<QString, std::unique_ptr<DeviceInput>>> inputs_; // key and device
    std::map<QString, std::unique_ptr<TrackWriter>> writers_;
    double origin_ = 0;
    // Host time the recording ends at, that of the stop's asking (or of the pause it came
    // in): samples up to it are still taken while the queue and the sound devices hand them
    // over, later ones are not.
    std::optional<double> endAt_;
    // Per sound device, the host time up to which it has delivered sound so far.
    std::map<QString, double> soundReached_;
    std::optional<double> pausedAt_;
    double pausedTotal_ = 0;
    double lastResumeHost_ = 0;
    QImage latestGuideFrame_;
    QList<RecordedClick> clicks_;
    bool clickTrackingAvailable_ = false;
    std::unique_ptr<RecordingClickMonitor> clickMonitor_;
    bool accepting_ = false;
    std::optional<QString> failure_;
    std::unique_ptr<FrameCropper> cropper_;
    CaptureFeedback systemFeedback_;
    CaptureFeedback feedback_;
    std::optional<CaptureProject> recoveryProject_;
    QString recoveryURL_;
    double lastCheckpoint_ = 0;
    std::optional<std::uint32_t> windowID_;
    std::optional<QSizeF> windowSize_;
    SerialQueue queue_; // last: its jobs use the members above
};
