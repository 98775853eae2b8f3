#pragma once

#include "platform/media_sample.h"
#include "platform/track_file.h"

#include <QString>

#include <memory>
#include <optional>

// What an exported movie holds: one H.264 picture track and, when there is sound, one AAC
// track whose samples arrive as `audio->source` describes.
struct MovieSettings {
    VideoTrackSettings video;
    QString preset = QStringLiteral("faster"); // the x264 speed preset
    std::optional<AudioTrackSettings> audio;
    // The index before the media, so a player can start while the file still downloads.
    bool optimizeForNetworkUse = true;
};

// One MPEG-4 movie being written. Frames and sound wait in a short queue in front of the
// encoders, which run on a thread of their own; append() waits while the queue is full.
//
// Calling order: appends in time order, then finish(); cancel() at any time, from any thread.
class MovieFile {
public:
    virtual ~MovieFile() = default; // a file neither finished nor cancelled is cancelled

    // Queues a frame (BGRA, or a decoded picture) or a run of sound at its presentation
    // time, seconds from the movie's start; waits while the queue is full. False once the
    // file has failed or was cancelled, or for a sample that is not later than the one
    // before it.
    virtual bool append(const MediaSample& sample) = 0;
    // Ends both tracks at `end` seconds, writes the index and closes the file; waits until
    // done. False when that failed: error() tells why.
    virtual bool finish(double end) = 0;
    // Stops writing at once: queued media are dropped and a waiting append returns false.
    // What was written stays as it is, for the caller to remove.
    virtual void cancel() = 0;
    // The sentence of the failure, when there was one.
    virtual std::optional<QString> error() const = 0;
};

// Makes movie files.
class MovieFiles {
public:
    virtual ~MovieFiles() = default;

    // Creates the file at `path` and writes its header. Throws KelvError with a sentence when
    // the file cannot be created or the encoders refuse the settings.
    virtual std::unique_ptr<MovieFile> create(const QString& path, const MovieSettings& settings) = 0;
};
