#pragma once

#include "capture/capture_feedback.h"
#include "platform/device_capture.h"
#include "platform/serial_queue.h"
#include "platform/task.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The live camera thumbnail and microphone level shown before a recording starts. It opens
// the chosen devices on its own "com.kelvoran.device-preview" queue and reports throttled
// pictures and levels there. A monitor is started once; each preview gets a new one.
class DeviceMonitor {
public:
    explicit DeviceMonitor(DeviceCapture& devices);
    ~DeviceMonitor(); // stops the devices and waits for the queue

    // How microphone sound is delivered, for the preview and the recording alike: linear
    // PCM, 48000 Hz, one channel, 32-bit float, little-endian, interleaved.
    static const AudioStreamDescription& audioSettings();
    // The camera size asked for: a medium picture, plenty for a 320-pixel thumbnail.
    static constexpr QSize previewSize{640, 480};

    // Called on the monitor's queue. Set them before start().
    std::function<void(const QImage&)> onCamera;
    std::function<void(double)> onLevel;

    // An absent identifier leaves that device out; an empty one means the system's default.
    // Throws KelvError when a device is missing or cannot be opened; the devices opened
    // before the failure stay open but nothing runs.
    Task<void> start(std::optional<QString> cameraID, std::optional<QString> microphoneID);
    // Stops the devices; nothing is reported once it returns.
    Task<void> stop();
    // Closes the camera, so a recording can open it, and leaves the microphone running: a
    // sound server hands a stream its first sound at once only while another stream of the
    // same source runs.
    Task<void> closeCamera();

    SerialQueue& queue() { return queue_; }

private:
    // Each of these runs on the queue.
    void configure(const std::optional<QString>& cameraID, const std::optional<QString>& microphoneID);
    CaptureDevice find(MediaType type, const QString& id) const;
    void startRunning();
    void stopRunning();
    void deliver(const DeviceSample& sample);
    void receive(DeviceSample sample); // on a device's thread

    DeviceCapture& devices_;
    CaptureFeedback preview_;
    std::vector<std::pair<MediaType, std::unique_ptr<DeviceInput>>> inputs_;
    bool running_ = false;
    std::atomic<bool> pictureWaiting_{false};
    SerialQueue queue_; // last: its jobs use the members above
};
