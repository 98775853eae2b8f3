#pragma once

#include <optional>
#include <vector>

// One decoded run of audio: interleaved 32-bit float samples.
struct AudioBuffer {
    double time = 0; // presentation time of the first sample, seconds on the file's clock
    std::vector<float> samples;
};

// Decodes the first audio track of one file. One thread at a time.
class AudioTrackReader {
public:
    virtual ~AudioTrackReader() = default;

    // The rate and channel count of what read() delivers.
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // The file's duration in seconds, as its container states it; 0 when unknown.
    virtual double duration() const = 0;

    // The next decoded frame of the track as one buffer; nothing at the end of the track or
    // when the rest cannot be read. A damaged packet is skipped.
    virtual std::optional<AudioBuffer> next() = 0;

    // Makes the next buffer begin with the sample at `seconds` on the file's clock: decoding
    // starts a little before it, never from the start of a long file, and what lies before
    // the time is dropped. Before the first sample, reading starts at the first sample; past
    // the last, nothing more comes.
    virtual void seek(double seconds) = 0;
};
