#pragma once

#include <memory>
#include <optional>

// One stream of sound to the desktop's sound server: interleaved 32-bit float frames at the
// rate and channel count it was opened with. Safe on any thread.
class AudioStream {
public:
    virtual ~AudioStream() = default;

    // Frames that can be written now without waiting.
    virtual long long writableFrames() = 0;
    // Queues `frames` frames (frames × channels samples).
    virtual void write(const float* samples, long long frames) = 0;
    // Seconds of the stream heard so far, from the server's playback position with its
    // latency taken into account; nothing until the server has reported one.
    virtual std::optional<double> playedTime() = 0;
    // The server dropped the stream (it went away): nothing more is heard or reported.
    virtual bool failed() = 0;
};

// The desktop's sound output.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // A new stream; nothing when no sound server answers.
    virtual std::unique_ptr<AudioStream> open(int sampleRate, int channels) = 0;
};
