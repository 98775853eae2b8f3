#pragma once

#include "platform/audio_track_reader.h"
#include "platform/media_readers.h"

#include <QString>

#include <memory>
#include <optional>

class FfmpegMediaInput;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// Decodes with libavcodec; libswresample interleaves the samples as floats and, when asked,
// changes their rate and channels.
class FfmpegAudioTrackReader final : public AudioTrackReader {
public:
    // Throws KelvError when the file cannot be read or has no audio track.
    FfmpegAudioTrackReader(const QString& path, AudioReadFormat format);
    ~FfmpegAudioTrackReader() override;

    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }
    double duration() const override { return duration_; }
    std::optional<AudioBuffer> next() override;
    void seek(double seconds) override;

    // Frames the decoder has given since the file was opened: what reading has cost.
    long long framesDecoded() const { return framesDecoded_; }

private:
    // A seek under way: buffers before `to` are dropped.
    struct Seeking {
        double to = 0;
        bool fromStart = false; // reading again from the first packet
        bool first = true;      // no buffer decoded since
    };

    std::optional<AudioBuffer> decoded();
    std::optional<AudioBuffer> convert(const AVFrame* frame);
    void seekTo(double seconds, bool toStart);

    std::unique_ptr<FfmpegMediaInput> input_;
    int stream_ = -1;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    double duration_ = 0;
    double nextTime_ = 0;
    bool flushed_ = false;
    bool ended_ = false;
    std::optional<Seeking> seeking_;
    long long framesDecoded_ = 0;
};
