#pragma once

#include "platform/ffmpeg/ffmpeg_stream_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <vector>

struct AVBufferPool;
struct SwsContext;

// H.264 through libx264 from BGRA frames or decoded 4:2:0 pictures. The colour conversion to
// I420 is libyuv's, into frames from a pool, so a running track allocates nothing per frame;
// a picture already in the stream's matrix and range is copied as it is. Packets leave one
// behind the encoder: a packet's duration is known only when the next one comes.
class FfmpegVideoEncoder final : public FfmpegStreamEncoder {
public:
    static constexpr int timeScale = 60000;

    static std::unique_ptr<FfmpegVideoEncoder> open(const VideoTrackSettings& settings, const Choices& choices);
    ~FfmpegVideoEncoder() override;

    AVCodecContext* codec() override { return context_; }
    bool accepts(const MediaSample& sample) const override;
    int encode(const MediaSample& sample, double time, const PacketSink& sink) override;
    int flush(std::optional<double> end, const PacketSink& sink) override;

    // x264 threads for a frame size when none are asked for: two up to 1080p, more above.
    static int threadsFor(int width, int height);

private:
    FfmpegVideoEncoder() = default;
    int send(AVFrame* frame, const PacketSink& sink);
    // Sends the frame before again in each empty slot before `pts`.
    int repeatUntil(std::int64_t pts, const PacketSink& sink);
    int pass(AVPacket* packet, const PacketSink& sink);
    AVFrame* pooledFrame();
    void convert(const QImage& image, AVFrame* frame);
    int take(const YuvPicture& picture, AVFrame* frame);

    AVCodecContext* context_ = nullptr;
    AVBufferPool* pool_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* previous_ = nullptr; // the frame last sent, kept for repeating when slots are set
    std::int64_t slotTicks_ = 0;
    AVPacket* packet_ = nullptr;
    AVPacket* held_ = nullptr; // the newest packet, waiting for its duration
    bool holding_ = false;
    std::int64_t lastDuration_ = timeScale / 30;
    int strides_[3] = {};
    int offsets_[3] = {};
    int poolSize_ = 0;
    std::vector<std::uint8_t> scaled_; // frames of another size or matrix pass through here first
    SwsContext* converter_ = nullptr;  // pictures of another matrix or range into RGB
};
