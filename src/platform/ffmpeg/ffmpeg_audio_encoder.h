#pragma once

#include "platform/ffmpeg/ffmpeg_stream_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <vector>

// AAC-LC from interleaved PCM. libswresample turns the source layout into the encoder's
// planar floats (and more than two channels into two); a FIFO cuts the stream into the
// encoder's 1024-frame blocks, whose times come from the count of frames encoded, so the
// track has no gaps or overlaps where the device's timestamps wobble. Sound that comes more
// than `silenceAfter` seconds after the sound before it ends (a stretch lost on a busy
// machine, a sound server that restarted) resumes at its own time, with silence before it,
// and a track whose sound ends early is filled with silence to its end: the sound stays in
// step with the picture and lasts as long.
class FfmpegAudioEncoder final : public FfmpegStreamEncoder {
public:
    static constexpr double silenceAfter = 0.05;

    static std::unique_ptr<FfmpegAudioEncoder> open(const AudioTrackSettings& settings);
    ~FfmpegAudioEncoder() override;

    AVCodecContext* codec() override { return context_; }
    bool accepts(const MediaSample& sample) const override;
    int encode(const MediaSample& sample, double time, const PacketSink& sink) override;
    int flush(std::optional<double> end, const PacketSink& sink) override;

private:
    FfmpegAudioEncoder() = default;
    int encodeFrames(int count, const PacketSink& sink);
    int encodeSilence(std::int64_t count, const PacketSink& sink);
    int drain(const PacketSink& sink);

    AudioFormat source_;
    AVCodecContext* context_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int64_t encoded_ = 0; // frames handed to the encoder so far
    std::vector<std::uint8_t> planes_;
};
