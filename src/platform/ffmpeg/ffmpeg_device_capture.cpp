#include "platform/ffmpeg/ffmpeg_device_capture.h"

#include "platform/v4l2_node.h"

#include <QCollator>

#include <algorithm>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace {

const char* systemFormat(MediaType type)
{
    return type == MediaType::video ? "v4l2" : "pulse";
}

struct Listing {
    QList<CaptureDevice> devices;
    QString defaultID;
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
            QString description = QString::fromUtf8(info.device_description);
            if (type == MediaType::video) {
                // Radio, teletext and metadata nodes are listed too; only capture nodes are cameras.
                const std::optional<QString> card = v4l2CaptureCardName(name);
                if (!card)
                    continue;
                description = *card;
            } else if (name.endsWith(QLatin1String(".monitor"))) {
                continue; // the sound server names every output's monitor "<output>.monitor"
            }
            if (i == list->default_device)
                listing.defaultID = name;
            listing.devices.append({name, description.isEmpty() ? name : description});
        }
    }
    avdevice_free_list_devices(&list);
    if (type == MediaType::video) {
        // The device folder comes in no particular order; list video2 before video10.
        QCollator collator;
        collator.setNumericMode(true);
        const auto before = [&](const CaptureDevice& a, const CaptureDevice& b) {
            return collator.compare(a.uniqueID, b.uniqueID) < 0;
        };
        std::stable_sort(listing.devices.begin(), listing.devices.end(), before);
    }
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
    for (const CaptureDevice& device : listing.devices) {
        if (device.uniqueID == listing.defaultID)
            return device;
    }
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
