#pragma once

#include "platform/ffmpeg/ffmpeg_stream_encoder.h"
#include "platform/track_file.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct AVFormatContext;

// One track file. Before startWriting everything runs on the caller's thread; from then on
// the muxer and the encoder belong to the file's encoder thread, and the caller only queues
// samples and reads the status.
class FfmpegTrackFile final : public TrackFile {
public:
    struct Limits {
        int videoQueueFrames = 8;
        double audioQueueSeconds = 5;
    };

    FfmpegTrackFile(QString path, TrackFileType type, FfmpegStreamEncoder::Choices choices, Limits limits);
    ~FfmpegTrackFile() override; // finishes a file still being written

    void setMovieFragmentInterval(double seconds) override { fragmentInterval_ = seconds; }
    bool addInput(const TrackSettings& settings) override;
    bool startWriting(double sessionStart) override;

    Status status() const override { return status_; }
    std::optional<QString> error() const override;
    bool isReadyForMoreMediaData() const override;
    bool append(const MediaSample& sample) override;

    void endSession(double time) override;
    void markAsFinished() override;
    void finishWriting() override;

private:
    void run();
    void fail(const QString& sentence);
    QString fileName() const;
    void closeFile(bool keep);

    const QString path_;
    const TrackFileType type_;
    const FfmpegStreamEncoder::Choices choices_;
    const Limits limits_;
    double fragmentInterval_ = 0;
    bool video_ = true;
    std::int64_t queueLimit_ = 0; // frames: video frames or audio sample frames

    std::unique_ptr<FfmpegStreamEncoder> encoder_;
    AVFormatContext* format_ = nullptr;
    double sessionStart_ = 0;
    std::optional<double> lastTime_; // of the last sample taken, on the file's clock

    std::atomic<Status> status_{Status::unknown};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<MediaSample> queue_;
    std::int64_t queued_ = 0; // in the units of queueLimit_
    std::optional<double> sessionEnd_;
    bool finished_ = false;
    std::optional<QString> error_;
    std::thread thread_;
};
