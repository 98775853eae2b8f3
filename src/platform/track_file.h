#pragma once

#include "platform/media_sample.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

// What a video track is encoded with.
struct VideoTrackSettings {
    int width = 0;
    int height = 0;
    std::int64_t averageBitRate = 0; // bits per second
    int maxKeyFrameInterval = 60;    // frames
    bool allowFrameReordering = false;
    // A constant quality (x264's rate factor, lower is better) in place of the bit rate.
    std::optional<double> constantRateFactor{};
    int frameRate = 30; // the nominal rate that seeds the rate control
    // Seconds per frame slot, or 0. When set, the track has a frame in every slot: a frame
    // that comes later than the slot after the one before is preceded by that one, repeated
    // in each slot between, and the last lasts to the end the same way.
    double slot = 0;
};

// What an audio track is encoded with, and the PCM layout its samples arrive in.
struct AudioTrackSettings {
    int sampleRate = 0;
    int channels = 0;
    std::int64_t bitRate = 0;
    AudioFormat source;
};

using TrackSettings = std::variant<VideoTrackSettings, AudioTrackSettings>;

enum class TrackFileType { quickTimeMovie, mpeg4Audio };

// One media file with one track, being written. Samples are queued in front of an encoder
// that runs on a thread of its own, so append() never waits for encoding; the file is
// complete once finishWriting() returns with the status completed.
//
// Calling order: setMovieFragmentInterval and addInput, startWriting, any number of appends
// while writing, endSession, markAsFinished, finishWriting. One thread at a time.
class TrackFile {
public:
    enum class Status { unknown, writing, completed, failed };

    virtual ~TrackFile() = default;

    // Seconds between the file's fragments, so that a killed process keeps all but the last.
    virtual void setMovieFragmentInterval(double seconds) = 0;
    // False when the encoder cannot take these settings.
    virtual bool addInput(const TrackSettings& settings) = 0;
    // Creates the file and writes its header; `sessionStart` becomes the file's time zero.
    // False when that fails: error() then tells why, when the system said.
    virtual bool startWriting(double sessionStart) = 0;

    virtual Status status() const = 0;
    // The sentence of the failure that set the status to failed, when there is one.
    virtual std::optional<QString> error() const = 0;
    // Whether the queue in front of the encoder has room for another sample.
    virtual bool isReadyForMoreMediaData() const = 0;
    // Queues a sample whose times are on the session's clock. False when the writer has
    // failed or the sample cannot be taken (not later than the one before it, wrong kind).
    virtual bool append(const MediaSample& sample) = 0;

    // Where the track ends, seconds on the session's clock.
    virtual void endSession(double time) = 0;
    virtual void markAsFinished() = 0;
    // Waits until every queued sample is encoded and the file is closed. The status is then
    // completed or failed.
    virtual void finishWriting() = 0;
};

// Makes track files.
class TrackFiles {
public:
    virtual ~TrackFiles() = default;

    // A writer for `path` (the file itself is created by startWriting). Throws KelvError
    // when this kind of file cannot be written.
    virtual std::unique_ptr<TrackFile> create(const QString& path, TrackFileType type) = 0;
};
