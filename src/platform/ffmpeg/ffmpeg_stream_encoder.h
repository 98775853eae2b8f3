#pragma once

#include "platform/media_sample.h"
#include "platform/track_file.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct AVCodecContext;
struct AVPacket;

// One track's encoder: takes samples, gives packets with their pts, dts and duration set in
// the codec's time base. Lives on the track's encoder thread once writing has started.
class FfmpegStreamEncoder {
public:
    // Writes one packet; returns 0 or a negative FFmpeg error.
    using PacketSink = std::function<int(AVPacket*)>;

    struct Choices {
        QString preset;
        int threads = 0;
    };

    virtual ~FfmpegStreamEncoder() = default;

    // An open encoder for the settings, or null when the codec refuses them.
    static std::unique_ptr<FfmpegStreamEncoder> open(const TrackSettings& settings, const Choices& choices);

    virtual AVCodecContext* codec() = 0;
    // Whether `sample` is of the kind and layout this encoder takes.
    virtual bool accepts(const MediaSample& sample) const = 0;
    // `time` is the sample's presentation time on the file's clock (seconds from its zero).
    virtual int encode(const MediaSample& sample, double time, const PacketSink& sink) = 0;
    // Drains the encoder; the track ends at `end` seconds when that is given.
    virtual int flush(std::optional<double> end, const PacketSink& sink) = 0;
};
