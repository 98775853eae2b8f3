#pragma once

#include "platform/audio_track_reader.h"
#include "platform/media_readers.h"

#include <QString>

#include <memory>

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

private:
    std::optional<AudioBuffer> convert(const AVFrame* frame);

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
};
