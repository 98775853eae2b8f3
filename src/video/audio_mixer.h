#pragma once

#include "video/composition.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class AudioTrackReader;
class MediaReaders;

// The sound of a composition as an export hears it: every audio track that has a volume in
// the mix, decoded at 48 kHz stereo float (mono on both sides at its own level), placed at
// its edits, multiplied by its volume, summed and clipped to ±1. Read from the start
// onward, or from where seek() put it; one thread at a time. Readers open when their track
// is first heard and read forward; a jump back, or far ahead, seeks the reader there.
class AudioMixer {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    AudioMixer(MediaReaders& readers, const Composition& asset, const AudioMix& mix);
    ~AudioMixer();

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Whether there is no sound at all: no track listed in the mix has material. A track at
    // volume 0 counts as sound, silent.
    bool isEmpty() const { return sources_.empty(); }

    // The next `frames` sample frames, interleaved. Throws KelvError with a sentence when a
    // track file cannot be opened; a file that ends early is silent from there on.
    std::vector<float> read(qint64 frames);
    // Makes the next read() start at output frame `frame`.
    void seek(qint64 frame);

    // A volume as it is applied: one that is not finite counts as 1, then clamped to 0…1.
    static float appliedVolume(float volume);
    // The sample frames before output time `t` (ticks): the first frame at or after t.
    static qint64 framesBefore(qint64 t);

private:
    struct Source {
        QList<TrackEdit> edits;
        float volume = 1;
        QString file;
        std::unique_ptr<AudioTrackReader> reader;
        std::vector<float> pending; // the decoded run being used
        qint64 pendingStart = 0;    // its first frame's index on the file's clock
        qint64 used = 0;            // frames of it used or skipped
        bool ended = false;
        qint64 next = 0;     // on the file's clock, where the last read of it stopped
        bool seeked = false; // the next run starts at pendingStart
    };

    void add(Source& source, const TrackEdit& edit, qint64 from, qint64 count, float* out);

    MediaReaders& readers_;
    std::vector<Source> sources_;
    qint64 position_ = 0; // output frames read so far
};
