#pragma once

#include "platform/media_probe.h"

// Reads track facts with libavformat: the stream's start and duration, its stored size and
// the display matrix, and an audio decoder's rate and channels.
class FfmpegMediaProbe final : public MediaProbe {
public:
    std::optional<MediaTrackInfo> firstTrack(const QString& path, MediaType type) override;
};
