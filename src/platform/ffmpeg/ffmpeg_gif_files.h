#pragma once

#include "platform/gif_file.h"

// Animated GIFs: libavfilter picks a palette for every frame and maps the frame to it
// without dithering (the cleanest pictures of screen content), and giflib writes each frame
// as the rectangle that changed.
class FfmpegGifFiles final : public GifFiles {
public:
    std::unique_ptr<GifFile> create(const QString& path, const GifSettings& settings) override;
};
