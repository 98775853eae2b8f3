#pragma once

#include "platform/device_capture.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

// Where libavdevice reads one device from: the input format's short name ("v4l2", "pulse",
// "lavfi") and the device's address in that format.
struct FfmpegDeviceAddress {
    QString format;
    QString url;
};

// Makes libavdevice's formats known; safe to call from any thread, any number of times.
void registerFfmpegDevices();

// One device opened through libavdevice and decoded with libavcodec: pictures become RGB32
// images, sound is resampled to the asked format. Reading runs on a thread of its own. A
// sound source whose server goes away is opened again once the server is back (PulseAudio
// and PipeWire restart on their own); its samples then carry on at their new times.
class FfmpegDeviceInput final : public DeviceInput {
public:
    // Throws KelvError (naming `title`) when the device cannot be opened, and
    // DeviceCapture::Refused as DeviceCapture's open functions say.
    static std::unique_ptr<FfmpegDeviceInput> openCamera(const FfmpegDeviceAddress& address, const QString& title,
                                                         QSize size = {});
    static std::unique_ptr<FfmpegDeviceInput> openMicrophone(const FfmpegDeviceAddress& address, const QString& title,
                                                             const AudioStreamDescription& format);
    ~FfmpegDeviceInput() override;

    void start(SampleHandler handler) override;
    void stop() override;

private:
    struct Codec;
    FfmpegDeviceInput(FfmpegDeviceAddress address, QString title, QSize size,
                      std::optional<AudioStreamDescription> format);
    void open(Codec& c);
    void readLoop(const SampleHandler& handler);
    bool reopen();
    void deliver(const SampleHandler& handler);

    const FfmpegDeviceAddress address_;
    const QString title_;
    const QSize size_;
    const std::optional<AudioStreamDescription> format_;
    std::unique_ptr<Codec> codec_;
    std::atomic<bool> stopping_{false};
    std::thread reader_;
};
