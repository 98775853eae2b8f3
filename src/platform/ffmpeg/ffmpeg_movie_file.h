#pragma once

#include "platform/ffmpeg/ffmpeg_audio_encoder.h"
#include "platform/ffmpeg/ffmpeg_video_encoder.h"
#include "platform/movie_file.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct AVFormatContext;
struct AVStream;

// One MPEG-4 movie. The constructor writes the header on the caller's thread; from then on
// the muxer and both encoders belong to the file's encoder thread, and the caller only queues
// samples.
class FfmpegMovieFile final : public MovieFile {
public:
    // Throws KelvError when the file cannot be created or the encoders refuse the settings.
    FfmpegMovieFile(const QString& path, const MovieSettings& settings, int queueFrames);
    ~FfmpegMovieFile() override;

    bool append(const MediaSample& sample) override;
    bool finish(double end) override;
    void cancel() override;
    std::optional<QString> error() const override;

private:
    void run();
    void fail(int code);
    void close();
    int write(AVPacket* packet, AVStream* stream, AVRational codecBase);

    const QString path_;
    const int queueFrames_;
    std::unique_ptr<FfmpegVideoEncoder> video_;
    std::unique_ptr<FfmpegAudioEncoder> audio_;
    AVFormatContext* format_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    std::optional<double> lastVideo_; // caller's thread only
    std::optional<double> lastAudio_;

    mutable std::mutex mutex_;
    std::condition_variable wake_; // the encoder thread waits for samples
    std::condition_variable room_; // append waits for room
    std::deque<MediaSample> queue_;
    int queuedFrames_ = 0;
    std::optional<double> end_; // set by finish()
    bool cancelled_ = false;
    bool failed_ = false;
    std::optional<QString> error_;
    std::thread thread_;
};
