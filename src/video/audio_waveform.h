#pragma once

#include "platform/task.h"

#include <QList>
#include <QString>

#include <stop_token>

class AudioTrackReader;
class MediaReaders;

// Loudness levels spread evenly over an audio file, for the timeline's audio lanes.
struct AudioWaveformData {
    QList<float> bins;   // 256 levels from 0 to 1; empty when nothing could be read
    double duration = 0; // seconds; 0 when nothing could be read

    friend bool operator==(const AudioWaveformData&, const AudioWaveformData&) = default;
};

namespace AudioWaveform {

inline constexpr int binCount = 256;

// Reduces what `reader` delivers to levels over `duration`: each buffer adds its root mean
// square, tripled and capped at 1, to the bin its start falls in, and a bin keeps its
// loudest. Stops between buffers once `stop` is requested and keeps what it has. The empty
// value when the duration is not above 0.
AudioWaveformData read(AudioTrackReader& reader, double duration, std::stop_token stop = {});

// The levels of the first audio track of the file at `path`; the empty value when the file
// cannot be read or holds no audio. Never throws.
AudioWaveformData read(MediaReaders& readers, const QString& path, std::stop_token stop = {});

// The same, read on a low-priority thread. Cancelling the awaiting task stops the reading;
// a stop through `stop` ends it early with the levels read so far.
Task<AudioWaveformData> load(QString path, MediaReaders& readers, std::stop_token stop = {});

} // namespace AudioWaveform
