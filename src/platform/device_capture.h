#pragma once

#include "platform/media_access.h"

#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

// How the bytes of an audio sample are laid out. The flag values are the usual ones of a
// linear PCM stream description, so a description can be compared across back ends.
struct AudioStreamDescription {
    static constexpr quint32 linearPCM = 0x6c70636d; // 'lpcm'
    enum Flag : quint32 { isFloat = 1, isBigEndian = 2, isSignedInteger = 4, isPacked = 8, isNonInterleaved = 32 };

    quint32 formatID = linearPCM;
    double sampleRate = 0;
    int channelsPerFrame = 0;
    int bitsPerChannel = 0;
    quint32 formatFlags = 0;

    friend bool operator==(const AudioStreamDescription&, const AudioStreamDescription&) = default;
};

// One picture from a camera. Times are seconds on the device's clock.
struct VideoSample {
    double presentationTime = 0;
    QImage image; // null when the sample carries no picture
    // When the picture was taken, on the host clock (host_clock.h); absent when the device's
    // clock cannot be related to it.
    std::optional<double> hostTime = std::nullopt;
};

// One block of sound from a microphone.
struct AudioSample {
    double presentationTime = 0;
    std::optional<AudioStreamDescription> format;  // absent when the stream is not described
    std::optional<QByteArray> data;                // absent when the sample has no data buffer
    std::optional<double> hostTime = std::nullopt; // as for VideoSample
};

using DeviceSample = std::variant<VideoSample, AudioSample>;

// One opened camera or microphone. Between start() and stop() it hands each sample to the
// handler on a thread of its own; stop() returns once the last call has ended.
class DeviceInput {
public:
    using SampleHandler = std::function<void(DeviceSample)>;

    virtual ~DeviceInput() = default; // stops first
    virtual void start(SampleHandler handler) = 0;
    virtual void stop() = 0;
};

// Cameras and microphones that can be read for a live preview. Every listing asks the system
// again, so devices plugged in or removed show up on the next call.
class DeviceCapture {
public:
    // The device opened but cannot serve as asked: no stream of its kind or no decoder
    // (input), or no conversion to the asked format (output).
    class Refused : public std::runtime_error {
    public:
        enum Part { input, output };
        explicit Refused(Part part) : std::runtime_error("refused"), part_(part) {}
        Part part() const { return part_; }

    private:
        Part part_;
    };

    virtual ~DeviceCapture() = default;

    virtual QList<CaptureDevice> devices(MediaType type) = 0;
    // The system's choice for the kind, when it has one.
    virtual std::optional<CaptureDevice> defaultDevice(MediaType type) = 0;
    // Both open a listed device and may block for a moment: call them off the main thread.
    // They throw KelvError with the system's reason when the device cannot be opened, and
    // Refused as above. Pictures come at the size the camera offers nearest to `size` (or
    // its own when `size` is empty); sound in `format`.
    virtual std::unique_ptr<DeviceInput> openCamera(const CaptureDevice& device, QSize size) = 0;
    virtual std::unique_ptr<DeviceInput> openMicrophone(const CaptureDevice& device,
                                                        const AudioStreamDescription& format) = 0;
    // The computer's own sound as it is played, opened like a microphone; nothing where the
    // system cannot give it.
    virtual std::optional<CaptureDevice> systemAudioDevice() { return std::nullopt; }
};
