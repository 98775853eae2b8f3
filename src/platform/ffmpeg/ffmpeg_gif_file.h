#pragma once

#include "platform/gif_file.h"

#include <cstdint>
#include <vector>

struct AVBufferPool;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;
struct GifFileType;

// One GIF: frames go through the palette filters and on to the file as they come. Each
// frame stores only the rectangle that changed, with unchanged pixels in it transparent, so
// a still screen costs next to nothing (FFmpeg's own gif encoder does this only for frames
// that keep the first frame's palette, and with a palette per frame that is none of them).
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
    bool writeHeader();
    int pull();
    bool write(const AVFrame& frame);
    bool writeUnchanged();

    GifSettings settings_;
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* filtered_ = nullptr;
    AVBufferPool* buffers_ = nullptr; // the frames handed to the filters, used again
    GifFileType* file_ = nullptr;
    std::vector<std::uint32_t> shown_; // what a viewer shows after the frames so far, RGB
    std::vector<std::uint8_t> line_;
    std::int64_t count_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};
