#pragma once

#include <QString>

// Copies what can still be played of a track file that stopped being written mid-way into
// a new, complete file, without decoding or re-encoding anything. Safe to call on a worker
// thread; one call at a time per object is not required.
class TrackSalvager {
public:
    enum class Container {
        movie, // QuickTime movie (.mov)
        audio, // MPEG-4 audio (.m4a)
    };

    virtual ~TrackSalvager() = default;

    // Writes the complete packets of `source` into a new file at `target` and returns how
    // long they play, in seconds: from the track's zero to the end of its last complete
    // packet. A fragmented file is read up to its last complete fragment. Throws KelvError
    // when nothing could be read or written; `target` then does not exist. `source` is only
    // read.
    virtual double copyPlayable(const QString& source, const QString& target, Container container) = 0;
};
