#pragma once

#include "platform/media_readers.h"

#include <QString>

#include <deque>
#include <memory>
#include <utility>

// Media readers whose video readers go back to a small pool when let go, and come out again
// for the same file: a rebuilt preview reads the same track files, and a reader that already
// stands at the playhead shows its frame without decoding again. One thread at a time, like
// the readers themselves; the pool must outlive every reader it gave out.
class RecycledMediaReaders final : public MediaReaders {
public:
    static constexpr std::size_t kept = 4;

    explicit RecycledMediaReaders(MediaReaders& inner) : inner_(inner) {}
    ~RecycledMediaReaders() override;

    std::unique_ptr<VideoTrackReader> openVideo(const QString& path) override;
    std::unique_ptr<AudioTrackReader> openAudio(const QString& path, AudioReadFormat format = {}) override;

    // Takes back a reader of `path` (the readers given out call this when let go).
    void giveBack(const QString& path, std::unique_ptr<VideoTrackReader> reader);
    std::size_t pooled() const { return pool_.size(); }

private:
    MediaReaders& inner_;
    std::deque<std::pair<QString, std::unique_ptr<VideoTrackReader>>> pool_; // newest last
};
