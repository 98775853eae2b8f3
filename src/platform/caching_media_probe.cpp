#include "platform/caching_media_probe.h"

#include <QFileInfo>

std::optional<MediaTrackInfo> CachingMediaProbe::firstTrack(const QString& path, MediaType type)
{
    const QFileInfo file(path);
    const QString key = QLatin1String(type == MediaType::video ? "v:" : "a:") + file.absoluteFilePath();
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    {
        QMutexLocker lock(&mutex_);
        const auto found = entries_.constFind(key);
        if (found != entries_.constEnd() && modified.isValid() && found->modified == modified && found->size == size)
            return found->track;
    }
    std::optional<MediaTrackInfo> track = inner_.firstTrack(path, type);
    if (modified.isValid()) {
        QMutexLocker lock(&mutex_);
        entries_.insert(key, {modified, size, track});
    }
    return track;
}
