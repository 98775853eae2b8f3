#pragma once

#include "platform/video_frames.h"

// Pictures for thumbnails: a seek to the key frame before the time, then the first frame at
// or after it (the last one when the time lies past the end), turned upright and scaled
// down to the bounds in one conversion.
class FfmpegVideoFrames final : public VideoFrames {
public:
    QImage frame(const QString& path, double seconds, QSize bounds) override;
};
