#pragma once

#include "platform/image_pool.h"
#include "platform/video_track_reader.h"

#include <QString>

#include <memory>

class FfmpegMediaInput;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Decodes with libavcodec and converts with libswscale: crop and scale in one pass, with the
// colour matrix and range that each frame names.
class FfmpegVideoTrackReader final : public VideoTrackReader {
public:
    // Throws KelvError when the file cannot be read or has no video track.
    explicit FfmpegVideoTrackReader(const QString& path, int threads = 1);
    ~FfmpegVideoTrackReader() override;

    QSize size() const override;
    // The display rotation of the track, as FfmpegMediaInput::rotationOf reads it.
    double rotation() const;
    std::optional<double> next() override;
    std::optional<double> seek(double seconds) override;
    std::optional<double> trackEnd() const override;
    QImage image(const QRect& crop, QSize size) override;
    YuvPicture picture() override;

private:
    bool decode(AVFrame* into);
    bool take(AVFrame* into);
    double timeOf(const AVFrame* frame) const;
    void seekTo(double seconds, bool toStart);
    bool keyFrameBetween(double from, double to) const;
    void makeCurrent(AVFrame* frame);

    std::unique_ptr<FfmpegMediaInput> input_;
    int stream_ = -1;
    AVPacket* packet_ = nullptr;
    AVFrame* current_ = nullptr;
    AVFrame* ahead_ = nullptr;
    AVFrame* scratch_ = nullptr;
    bool hasCurrent_ = false;
    bool hasAhead_ = false;
    bool flushed_ = false; // the demuxer ran dry and the decoder was told so
    bool ended_ = false;   // nothing more comes out of the decoder
    double lastTime_ = 0;
    std::optional<double> previousTime_; // of the frame before the current one
    SwsContext* scaler_ = nullptr;
    ImagePool images_{4};
};
