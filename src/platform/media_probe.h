#pragma once

#include "platform/media_type.h"

#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

// What a media file says about one of its tracks.
struct MediaTrackInfo {
    double start = 0;    // seconds on the file's clock where the track's material begins
    double duration = 0; // seconds of material
    // Video: the stored picture size and the orientation that turns it upright, mapping
    // stored pixels to displayed ones. Audio: empty size, identity.
    QSizeF naturalSize;
    QTransform preferredTransform;
    // Audio: the decoded rate and channel count. Video: 0.
    int sampleRate = 0;
    int channels = 0;

    friend bool operator==(const MediaTrackInfo&, const MediaTrackInfo&) = default;
};

// Reads the tracks of recorded media files without decoding them. Safe on any thread.
class MediaProbe {
public:
    virtual ~MediaProbe() = default;

    // The first track of `type` in the file at `path`; nothing when the file has none.
    // Throws KelvError with a sentence naming the file when it cannot be opened or read as
    // media (missing, not a regular file, damaged, not media at all).
    virtual std::optional<MediaTrackInfo> firstTrack(const QString& path, MediaType type) = 0;
};
