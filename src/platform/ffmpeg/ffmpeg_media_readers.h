#pragma once

#include "platform/media_readers.h"

// Readers of recorded files decoded with FFmpeg.
class FfmpegMediaReaders final : public MediaReaders {
public:
    // `videoThreads`: decoder threads per video reader (0 lets libavcodec choose).
    explicit FfmpegMediaReaders(int videoThreads = 1) : videoThreads_(videoThreads) {}

    std::unique_ptr<VideoTrackReader> openVideo(const QString& path) override;
    std::unique_ptr<AudioTrackReader> openAudio(const QString& path, AudioReadFormat format = {}) override;

private:
    int videoThreads_;
};
