#pragma once

#include "platform/gif_file.h"

// Animated GIFs written with FFmpeg: libavfilter picks a palette for every frame and maps
// the frame to it without dithering (the smallest, cleanest files on screen content), then
// the gif encoder and muxer write it.
class FfmpegGifFiles final : public GifFiles {
public:
    std::unique_ptr<GifFile> create(const QString& path, const GifSettings& settings) override;
};
