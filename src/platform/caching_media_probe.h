#pragma once

#include "platform/media_probe.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>

// A probe that answers again from memory while a file keeps its modification time and size:
// the video editor composes after every edit and asks about the same files each time.
// Failures are not kept, so a file that appears or is mended is read again.
class CachingMediaProbe final : public MediaProbe {
public:
    explicit CachingMediaProbe(MediaProbe& inner) : inner_(inner) {}

    std::optional<MediaTrackInfo> firstTrack(const QString& path, MediaType type) override;

private:
    struct Entry {
        QDateTime modified;
        qint64 size = 0;
        std::optional<MediaTrackInfo> track;
    };

    MediaProbe& inner_;
    QMutex mutex_;
    QHash<QString, Entry> entries_; // keyed by type and path
};
