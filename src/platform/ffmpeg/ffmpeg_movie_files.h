#pragma once

#include "platform/movie_file.h"

// Movies exported with FFmpeg: libx264 and AAC in an MPEG-4 file, each file with one encoder
// thread that owns its muxer and codecs.
class FfmpegMovieFiles final : public MovieFiles {
public:
    // `queueFrames`: frames that may wait for the encoder before append() waits.
    explicit FfmpegMovieFiles(int queueFrames = 4) : queueFrames_(queueFrames) {}

    std::unique_ptr<MovieFile> create(const QString& path, const MovieSettings& settings) override;

private:
    int queueFrames_;
};
