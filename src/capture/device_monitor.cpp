#include "capture/device_monitor.h"

#include "model/kelv_error.h"
#include "platform/awaitables.h"

DeviceMonitor::DeviceMonitor(DeviceCapture& devices)
    : devices_(devices), queue_(QStringLiteral("com.kelvoran.device-preview"))
{
}

DeviceMonitor::~DeviceMonitor()
{
    queue_.post([this] {
        stopRunning();
        inputs_.clear();
    });
    queue_.drain();
}

const AudioStreamDescription& DeviceMonitor::audioSettings()
{
    static const AudioStreamDescription settings{AudioStreamDescription::linearPCM, 48000, 1, 32,
                                                 AudioStreamDescription::isFloat | AudioStreamDescription::isPacked};
    return settings;
}

Task<void> DeviceMonitor::start(std::optional<QString> cameraID, std::optional<QString> microphoneID)
{
    // Listing and opening devices can take a while: none of it blocks the main thread.
    auto open = [this, &cameraID, &microphoneID] {
        configure(cameraID, microphoneID);
        startRunning();
    };
    co_await onQueue(queue_, std::move(open));
}

Task<void> DeviceMonitor::stop()
{
    co_await onQueue(queue_, [this] { stopRunning(); });
}

Task<void> DeviceMonitor::closeCamera()
{
    co_await onQueue(queue_, [this] {
        std::erase_if(inputs_, [](auto& input) {
            if (input.first != MediaType::video)
                return false;
            input.second->stop();
            return true;
        });
    });
}

CaptureDevice DeviceMonitor::find(MediaType type, const QString& id) const
{
    for (const CaptureDevice& device : devices_.devices(type)) {
        if (device.uniqueID == id)
            return device;
    }
    if (id.isEmpty()) {
        if (auto device = devices_.defaultDevice(type))
            return *device;
    }
    throw KelvError(QStringLiteral("The selected %1 is unavailable.")
                        .arg(type == MediaType::video ? QStringLiteral("camera") : QStringLiteral("microphone")));
}

void DeviceMonitor::configure(const std::optional<QString>& cameraID, const std::optional<QString>& microphoneID)
{
    const std::pair<MediaType, std::optional<QString>> wanted[] = {{MediaType::video, cameraID},
                                                                   {MediaType::audio, microphoneID}};
    for (const auto& [type, id] : wanted) {
        if (!id)
            continue;
        const CaptureDevice device = find(type, *id);
        try {
            inputs_.emplace_back(type, type == MediaType::video ? devices_.openCamera(device, previewSize)
                                                                : devices_.openMicrophone(device, audioSettings()));
        } catch (const DeviceCapture::Refused& refused) {
            if (refused.part() == DeviceCapture::Refused::input)
                throw KelvError(QStringLiteral("The selected input cannot be opened."));
            throw KelvError(type == MediaType::video ? QStringLiteral("Camera preview is unavailable.")
                                                     : QStringLiteral("Microphone preview is unavailable."));
        }
    }
}

void DeviceMonitor::startRunning()
{
    running_ = true;
    for (const auto& [type, input] : inputs_)
        input->start([this](DeviceSample sample) { receive(std::move(sample)); });
}

void DeviceMonitor::stopRunning()
{
    for (const auto& [type, input] : inputs_)
        input->stop();
    running_ = false; // samples already posted are dropped
}

void DeviceMonitor::receive(DeviceSample sample)
{
    // Late pictures are dropped: while one waits on the queue, newer ones are not piled up.
    if (std::holds_alternative<VideoSample>(sample) && pictureWaiting_.exchange(true))
        return;
    queue_.post([this, sample = std::move(sample)] { deliver(sample); });
}

void DeviceMonitor::deliver(const DeviceSample& sample)
{
    if (const auto* video = std::get_if<VideoSample>(&sample)) {
        pictureWaiting_ = false;
        if (!running_)
            return;
        if (auto image = preview_.image(*video); image && onCamera)
            onCamera(*image);
        return;
    }
    if (!running_)
        return;
    if (auto level = preview_.level(std::get<AudioSample>(sample)); level && onLevel)
        onLevel(*level);
}
