#pragma once

#include "platform/audio_output.h"

#include <mutex>

struct pa_context;
struct pa_threaded_mainloop;

// Sound through the PulseAudio client library (served by PulseAudio or PipeWire) on a
// threaded main loop of its own. Connects when the first stream is opened and again after the
// server went away; a stream's time is the playback position the server reports, asked for
// often while it plays and carried on by the host clock between reports.
class PulseAudioOutput final : public AudioOutput {
public:
    // `name` is how the sound server lists the program.
    explicit PulseAudioOutput(const char* name = "Kelvoran");
    ~PulseAudioOutput() override;

    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    std::unique_ptr<AudioStream> open(int sampleRate, int channels) override;

private:
    // Under the loop's lock: a ready context, connecting when there is none.
    bool connected();
    void disconnect();

    std::mutex opening_;
    const char* name_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};
