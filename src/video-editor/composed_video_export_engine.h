#pragma once

#include "video-editor/video_export_engine.h"

class GifFiles;
class MediaProbe;
class MediaReaders;
class MovieFiles;

// The export engine of the program: the video composer, the MP4 session and the GIF
// exporter, over the platform's media readers and writers.
class ComposedVideoExportEngine final : public VideoExportEngine {
public:
    ComposedVideoExportEngine(MediaProbe& probe, MediaReaders& readers, MovieFiles& movies, GifFiles& gifs)
        : probe_(probe), readers_(readers), movies_(movies), gifs_(gifs)
    {
    }

    Task<VideoCompositionResult> compose(CaptureProject project, QString folder, VideoExportOptions options) override;
    std::unique_ptr<MovieExport> makeMovieExport() override;
    Task<void> exportGIF(VideoCompositionResult result, QString path, std::function<void(float)> progress,
                         std::stop_token stop) override;

private:
    MediaProbe& probe_;
    MediaReaders& readers_;
    MovieFiles& movies_;
    GifFiles& gifs_;
};
