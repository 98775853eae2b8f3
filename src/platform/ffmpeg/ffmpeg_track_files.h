#pragma once

#include "platform/track_file.h"

// Track files written with FFmpeg: H.264 (libx264) video in fragmented QuickTime movies and
// AAC audio in fragmented MPEG-4 audio files. Each file has one encoder thread that owns its
// muxer and codec from the header on.
class FfmpegTrackFiles final : public TrackFiles {
public:
    struct Options {
        QString preset = QStringLiteral("veryfast"); // the x264 speed preset
        int threads = 0;                             // x264 threads; 0 picks by frame size
        int videoQueueFrames = 8;                    // frames waiting for the encoder
        double audioQueueSeconds = 5;                // audio waiting for the encoder
    };

    FfmpegTrackFiles() = default;
    explicit FfmpegTrackFiles(Options options) : options_(std::move(options)) {}

    std::unique_ptr<TrackFile> create(const QString& path, TrackFileType type) override;

    const Options& options() const { return options_; }

private:
    Options options_;
};
