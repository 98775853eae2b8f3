#pragma once

#include "platform/task.h"
#include "video/composition.h"

#include <QString>

#include <atomic>
#include <stop_token>

class MediaReaders;
class MovieFiles;

// Writes a composition as an MP4 movie: its frames at k × the frame duration, drawn by a
// renderer of its own, encoded as H.264 at constant quality (rate factor 20, a key frame
// every 2 s), and its audio mix as AAC-LC at 192 kb/s, with the index at the front of the
// file. Decoding and drawing run on one thread, encoding and writing on another, with at
// most four frames between them. One session per export, as with the platform's session.
class VideoExportSession {
public:
    static constexpr double constantRateFactor = 20;
    static constexpr int keyFrameSeconds = 2;
    static constexpr int audioBitRate = 192000;

    VideoExportSession(MediaReaders& readers, MovieFiles& files) : readers_(readers), files_(files) {}

    // Frames done ÷ frames, from 0 to 1; readable from any thread while the export runs.
    float progress() const { return progress_.load(); }
    // Stops a running export within one frame; it then ends with TaskCancelled. Any thread.
    void cancelExport() { stop_.request_stop(); }

    // Writes `result` (its asset, video composition and audio mix) to `path` on a worker
    // thread. Fails with a KelvError sentence; a cancelled export or task ends with
    // TaskCancelled. Only `path` is written; a failed export leaves it for the caller to
    // remove.
    Task<void> exportTo(VideoCompositionResult result, QString path);
    // The same on the calling thread; `stop` cancels as cancelExport() does.
    void exportNow(const VideoCompositionResult& result, const QString& path, std::stop_token stop = {});

    // The frames of a composition `duration` ticks long at `frameRate`: counted in whole
    // numbers, so a duration of exactly k frames never asks for a (k+1)th.
    static qint64 frameCount(qint64 duration, qint64 frameRate);

private:
    MediaReaders& readers_;
    MovieFiles& files_;
    std::atomic<float> progress_{0};
    std::stop_source stop_;
};
