#pragma once

#include "platform/audio_track_reader.h"
#include "platform/media_readers.h"

#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <utility>

// Media readers whose video readers go back to a small pool when let go, and come out again
// for the same file: a rebuilt preview reads the same track files, and a reader that already
// stands at the playhead shows its frame without decoding again. Audio readers go back too,
// and come out again at the start of their file, like a new one: every play mixes its sound
// afresh, and opening a long file means reading its whole index. Opened on one thread at a
// time; an audio reader may be let go on any thread. The pool must outlive every reader it
// gave out.
class RecycledMediaReaders final : public MediaReaders {
public:
    static constexpr std::size_t kept = 4;

    explicit RecycledMediaReaders(MediaReaders& inner) : inner_(inner) {}
    ~RecycledMediaReaders() override;

    std::unique_ptr<VideoTrackReader> openVideo(const QString& path) override;
    std::unique_ptr<AudioTrackReader> openAudio(const QString& path, AudioReadFormat format = {}) override;

    // Takes back a reader of `path` (the readers given out call this when let go).
    void giveBack(const QString& path, std::unique_ptr<VideoTrackReader> reader);
    // Takes back an audio reader of `path` that delivers `format`.
    void giveBack(const QString& path, AudioReadFormat format, std::unique_ptr<AudioTrackReader> reader);
    std::size_t pooled() const { return pool_.size(); }

private:
    struct PooledAudio {
        QString path;
        AudioReadFormat format;
        std::unique_ptr<AudioTrackReader> reader;
    };

    MediaReaders& inner_;
    std::deque<std::pair<QString, std::unique_ptr<VideoTrackReader>>> pool_; // newest last
    // A mixer, and its readers with it, is let go on whichever thread held it last.
    std::mutex audioMutex_;
    std::deque<PooledAudio> audioPool_; // newest last
};
