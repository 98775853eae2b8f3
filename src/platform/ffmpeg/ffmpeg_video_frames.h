#pragma once

#include "platform/video_frames.h"

// Decodes with libavformat and libavcodec: the last picture at or before the time asked for.
class FfmpegVideoFrames final : public VideoFrames {
public:
    QImage frame(const QString& path, double seconds, QSize bounds) override;
};
