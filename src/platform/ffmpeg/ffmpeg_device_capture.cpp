#include "platform/ffmpeg/ffmpeg_device_capture.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace {

const char* systemFormat(MediaType type) { return type == MediaType::video ? "v4l2" : "pulse"; }

struct Listing {
    QList<CaptureDevice> devices;
    int defaultIndex = -1;
};

// The sources the input format finds right now. A format that cannot list (no device
// folder, no sound server) lists nothing.
Listing listSources(MediaType type)
{
    registerFfmpegDevices();
    Listing listing;
    const AVInputFormat* format = av_find_input_format(systemFormat(type));
    if (!format)
        return listing;
    AVDeviceInfoList* list = nullptr;
    if (avdevice_list_input_sources(format, nullptr, nullptr, &list) >= 0 && list) {
        for (int i = 0; i < list->nb_devices; ++i) {
            const AVDeviceInfo& info = *list->devices[i];
            const QString name = QString::fromUtf8(info.device_name);
            // The sound server names every output's monitor "<output>.monitor".
            if (type == MediaType::audio && name.endsWith(QLatin1String(".monitor")))
                continue;
            if (i == list->default_device)
                listing.defaultIndex = int(listing.devices.size());
            const QString description = QString::fromUtf8(info.device_description);
            listing.devices.append({name, description.isEmpty() ? name : description});
        }
    }
    avdevice_free_list_devices(&list);
    return listing;
}

} // namespace

FfmpegDeviceCapture::FfmpegDeviceCapture(QList<FfmpegDeviceSource> extra) : extra_(std::move(extra)) {}

QList<CaptureDevice> FfmpegDeviceCapture::devices(MediaType type)
{
    QList<CaptureDevice> result = listSources(type).devices;
    for (const FfmpegDeviceSource& source : extra_) {
        if (source.type == type)
            result.append(source.device);
    }
    return result;
}

std::optional<CaptureDevice> FfmpegDeviceCapture::defaultDevice(MediaType type)
{
    const Listing listing = listSources(type);
    if (listing.defaultIndex >= 0)
        return listing.devices[listing.defaultIndex];
    if (!listing.devices.isEmpty())
        return listing.devices.first();
    for (const FfmpegDeviceSource& source : extra_) {
        if (source.type == type)
            return source.device;
    }
    return std::nullopt;
}

FfmpegDeviceAddress FfmpegDeviceCapture::address(MediaType type, const CaptureDevice& device) const
{
    for (const FfmpegDeviceSource& source : extra_) {
        if (source.type == type && source.device.uniqueID == device.uniqueID)
            return source.address;
    }
    return {QString::fromLatin1(systemFormat(type)), device.uniqueID};
}

std::unique_ptr<DeviceInput> FfmpegDeviceCapture::openCamera(const CaptureDevice& device, QSize size)
{
    return FfmpegDeviceInput::openCamera(address(MediaType::video, device), device.localizedName, size);
}

std::unique_ptr<DeviceInput> FfmpegDeviceCapture::openMicrophone(const CaptureDevice& device,
                                                                 const AudioStreamDescription& format)
{
    return FfmpegDeviceInput::openMicrophone(address(MediaType::audio, device), device.localizedName, format);
}

std::optional<CaptureDevice> FfmpegDeviceCapture::systemAudioDevice()
{
    for (const FfmpegDeviceSource& source : extra_) {
        if (source.type == MediaType::audio && source.device.uniqueID == systemAudioID)
            return source.device;
    }
    // The sound server resolves this name to the monitor of whatever output is the default
    // when the stream connects.
    registerFfmpegDevices();
    if (!av_find_input_format("pulse"))
        return std::nullopt;
    return CaptureDevice{QString::fromLatin1(systemAudioID), QStringLiteral("Computer audio")};
}
