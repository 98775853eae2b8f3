#pragma once

#include <memory>
#include <optional>

// One stream of sound to the desktop's sound server: interleaved 32-bit float frames at the
// rate and channel count it was opened with. It opens stopped: what is written waits for
// start(). Kept open, it starts again at once, where a new stream can wait for the server.
// Safe on any thread.
class AudioStream {
public:
    virtual ~AudioStream() = default;

    // Frames that can be written now without waiting.
    virtual long long writableFrames() = 0;
    // Queues `frames` frames (frames × channels samples).
    virtual void write(const float* samples, long long frames) = 0;
    // Plays what was written since the stream stopped.
    virtual void start() = 0;
    // Falls silent and drops what was written and not yet heard.
    virtual void stop() = 0;
    // Seconds heard of what was written for the last start(), from the server's playback
    // position with its latency taken into account: 0 until that sound reaches the ear, and
    // it holds while the server plays nothing. Nothing while stopped and until the server has
    // reported a position.
    virtual std::optional<double> playedTime() = 0;
    // The server dropped the stream (it went away): nothing more is heard or reported.
    virtual bool failed() = 0;
};

// The desktop's sound output.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // A new stream, stopped; nothing when no sound server answers.
    virtual std::unique_ptr<AudioStream> open(int sampleRate, int channels) = 0;
};
