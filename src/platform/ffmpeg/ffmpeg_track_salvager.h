#pragma once

#include "platform/track_salvager.h"

// Stream copy with libavformat: the packets of every complete fragment go into a new
// QuickTime or MPEG-4 audio file with their timestamps unchanged.
class FfmpegTrackSalvager final : public TrackSalvager {
public:
    double copyPlayable(const QString& source, const QString& target, Container container) override;
};
