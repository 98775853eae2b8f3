#pragma once

#include "platform/task.h"
#include "video/composition.h"

#include <QSize>
#include <QString>

#include <functional>
#include <stop_token>

class GifFiles;
class MediaReaders;

// Writes an edited recording as a silent animated GIF that loops forever: 10 frames a
// second, each shown for 0.1 s, at most 960 pixels on the long edge and at most 30 seconds.
// Frames are drawn through the recording's video composition, so they carry everything the
// frame compositor draws, and go to the file one at a time.
class GIFExporter {
public:
    static constexpr qint64 longestDuration = 30 * compositionTimeScale; // ticks
    static constexpr qint64 frameDuration = compositionTimeScale / 10;    // ticks
    static inline const QSize largestSize{960, 960};

    GIFExporter(MediaReaders& readers, GifFiles& files) : readers_(readers), files_(files) {}

    // Writes the GIF of `result` (its asset and video composition; the audio mix is not
    // used) to `path` on a worker thread. `progress` gets (i + 1) / n after frame i, on the
    // main thread, by a queued call; 1 comes before the file is finished. Fails with a
    // KelvError sentence; a stop through `stop` or a cancelled task ends with TaskCancelled.
    // Only `path` is written; a failed export leaves it for the caller to remove.
    Task<void> exportTo(VideoCompositionResult result, QString path, std::function<void(float)> progress,
                        std::stop_token stop = {});
    // The same on the calling thread, with `progress` called on it.
    void exportNow(const VideoCompositionResult& result, const QString& path,
                   const std::function<void(float)>& progress, std::stop_token stop = {});

    // ⌈d × 10⌉ for a duration of `duration` ticks, in whole numbers.
    static qint64 frameCount(qint64 duration);

private:
    MediaReaders& readers_;
    GifFiles& files_;
};
