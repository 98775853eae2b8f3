#pragma once

#include <QString>

#include <memory>

class AudioTrackReader;
class VideoTrackReader;

// The decoded form of an audio track: packed float at this rate and channel count. 0 keeps
// the file's own.
struct AudioReadFormat {
    int sampleRate = 0;
    int channels = 0;
};

// Opens recorded media files for decoding. Safe on any thread; each reader belongs to the
// thread that uses it.
class MediaReaders {
public:
    virtual ~MediaReaders() = default;

    // Readers of the file's first video or audio track. Throw KelvError with a sentence when
    // the file is no regular file, cannot be read as media or has no such track.
    virtual std::unique_ptr<VideoTrackReader> openVideo(const QString& path) = 0;
    virtual std::unique_ptr<AudioTrackReader> openAudio(const QString& path, AudioReadFormat format = {}) = 0;
};
