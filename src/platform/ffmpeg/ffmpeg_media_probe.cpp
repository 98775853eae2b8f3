#include "platform/ffmpeg/ffmpeg_media_probe.h"

#include "platform/ffmpeg/ffmpeg_media_input.h"

extern "C" {
#include <libavformat/avformat.h>
}

std::optional<MediaTrackInfo> FfmpegMediaProbe::firstTrack(const QString& path, MediaType type)
{
    const auto input = FfmpegMediaInput::open(path);
    const int index = input->firstStream(type == MediaType::video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO);
    if (index < 0)
        return std::nullopt;
    const AVStream& stream = *input->format()->streams[index];
    MediaTrackInfo info;
    info.start = FfmpegMediaInput::startOf(stream);
    info.duration = input->durationOf(stream);
    if (type == MediaType::video) {
        info.naturalSize = QSizeF(std::max(stream.codecpar->width, 0), std::max(stream.codecpar->height, 0));
        info.preferredTransform = FfmpegMediaInput::orientationOf(stream, info.naturalSize);
    } else {
        info.sampleRate = std::max(stream.codecpar->sample_rate, 0);
        info.channels = std::max(stream.codecpar->ch_layout.nb_channels, 0);
    }
    return info;
}
