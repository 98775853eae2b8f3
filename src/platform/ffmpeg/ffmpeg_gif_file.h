#pragma once

#include "platform/gif_file.h"

#include <cstdint>

struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// One GIF: frames go through the palette filters to the encoder and on to the file as they
// come.
class FfmpegGifFile final : public GifFile {
public:
    // Null when the file or the filters cannot be set up.
    static std::unique_ptr<FfmpegGifFile> open(const QString& path, const GifSettings& settings);
    ~FfmpegGifFile() override;

    bool add(const QImage& frame) override;
    bool finish() override;

private:
    FfmpegGifFile() = default;
    bool setUpFilters();
    int pull();
    int drain();

    GifSettings settings_;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* filtered_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int64_t count_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};
