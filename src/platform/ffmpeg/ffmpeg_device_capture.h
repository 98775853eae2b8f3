#pragma once

#include "platform/device_capture.h"
#include "platform/ffmpeg/ffmpeg_device_input.h"

// A device that libavdevice can open but does not list, such as a generated test picture
// standing in for a camera on a machine without one.
struct FfmpegDeviceSource {
    MediaType type = MediaType::video;
    CaptureDevice device;
    FfmpegDeviceAddress address;
};

// Cameras are V4L2 device nodes, microphones the sound server's sources (without the
// monitors of its outputs, which carry the computer's own sound). Both are listed and
// opened through libavdevice.
class FfmpegDeviceCapture final : public DeviceCapture {
public:
    // `extra` devices are listed after the system's and opened at their own address.
    // The identifier of the computer's sound; an extra audio device with it stands in for it.
    static constexpr const char* systemAudioID = "@DEFAULT_MONITOR@";

    explicit FfmpegDeviceCapture(QList<FfmpegDeviceSource> extra = {});

    QList<CaptureDevice> devices(MediaType type) override;
    std::optional<CaptureDevice> defaultDevice(MediaType type) override;
    std::unique_ptr<DeviceInput> openCamera(const CaptureDevice& device, QSize size) override;
    std::unique_ptr<DeviceInput> openMicrophone(const CaptureDevice& device,
                                                const AudioStreamDescription& format) override;
    // The monitor of the sound server's default output.
    std::optional<CaptureDevice> systemAudioDevice() override;

    // Where a device of this kind is read from.
    FfmpegDeviceAddress address(MediaType type, const CaptureDevice& device) const;

private:
    QList<FfmpegDeviceSource> extra_;
};
