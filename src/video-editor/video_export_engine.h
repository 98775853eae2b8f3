#pragma once

#include "model/capture_project.h"
#include "model/video_export_options.h"
#include "platform/task.h"
#include "video/composition.h"

#include <QString>

#include <functional>
#include <memory>
#include <stop_token>

// One MP4 export: written to a file, watched through its progress, stopped on request.
class MovieExport {
public:
    virtual ~MovieExport() = default;
    // From 0 to 1; read on the main thread while the export runs.
    virtual float progress() const = 0;
    // Ends a running export soon after, with TaskCancelled.
    virtual void cancelExport() = 0;
    // Writes the composition to `path` as MP4 with its index at the front. Fails with a
    // KelvError sentence.
    virtual Task<void> exportTo(VideoCompositionResult result, QString path) = 0;
};

// What an export of the video editor runs on: the composition of the kept sections, and
// the two writers.
class VideoExportEngine {
public:
    virtual ~VideoExportEngine() = default;

    // The kept sections of `project`, whose track files lie in `folder`, back to back at
    // the size and rate of `options`. Fails with a KelvError sentence.
    virtual Task<VideoCompositionResult> compose(CaptureProject project, QString folder, VideoExportOptions options) = 0;
    // A new MP4 export; null when none can be made.
    virtual std::unique_ptr<MovieExport> makeMovieExport() = 0;
    // Writes the GIF of `result` to `path`; `progress` hears from 0 to 1 on the main thread.
    // A stop through `stop` ends it with TaskCancelled.
    virtual Task<void> exportGIF(VideoCompositionResult result, QString path, std::function<void(float)> progress,
                                 std::stop_token stop) = 0;
};
