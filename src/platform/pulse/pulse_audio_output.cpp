#include "platform/pulse/pulse_audio_output.h"

#include "platform/host_clock.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {

// The server keeps about this much queued ahead of what is heard: short enough that a seek
// is heard at once, long enough that a busy machine does not starve it.
constexpr double targetLatency = 0.2;
// While playing, the server is asked where it is this often.
constexpr double timingInterval = 0.01;
// Between its reports time runs on by the host clock for at most this long.
constexpr double extrapolation = 0.1;

void signalLoop(pa_threaded_mainloop* loop)
{
    pa_threaded_mainloop_signal(loop, 0);
}

// Holds the loop's lock for a scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

class PulseStream final : public AudioStream {
public:
    PulseStream(pa_threaded_mainloop* loop, pa_stream* stream, const pa_sample_spec& spec)
        : loop_(loop), stream_(stream), frameBytes_(pa_frame_size(&spec)), bytesPerSecond_(double(pa_bytes_per_second(&spec)))
    {
        pa_stream_set_latency_update_callback(
            stream_, [](pa_stream*, void* self) { static_cast<PulseStream*>(self)->timingUpdated(); }, this);
    }
    ~PulseStream() override
    {
        LoopLock lock(loop_);
        pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }

    long long writableFrames() override
    {
        LoopLock lock(loop_);
        if (!alive())
            return 0;
        askTiming();
        const size_t bytes = pa_stream_writable_size(stream_);
        return bytes == size_t(-1) ? 0 : (long long)(bytes / frameBytes_);
    }

    void write(const float* samples, long long frames) override
    {
        LoopLock lock(loop_);
        if (alive() && frames > 0)
            pa_stream_write(stream_, samples, size_t(frames) * frameBytes_, nullptr, 0, PA_SEEK_RELATIVE);
    }

    void start() override
    {
        LoopLock lock(loop_);
        if (!alive())
            return;
        // Stopped, the stream is neither read nor holds older sound: what was written since
        // begins at its read index. Asked after the stop, so the answer comes after it.
        pa_operation* asked = pa_stream_update_timing_info(
            stream_, [](pa_stream*, int, void* loop) { signalLoop(static_cast<pa_threaded_mainloop*>(loop)); }, loop_);
        while (asked && pa_operation_get_state(asked) == PA_OPERATION_RUNNING && alive())
            pa_threaded_mainloop_wait(loop_);
        if (asked)
            pa_operation_unref(asked);
        const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
        base_ = timing && !timing->read_index_corrupt ? double(std::max<int64_t>(timing->read_index, 0)) / bytesPerSecond_
                                                      : 0;
        heard_.reset();
        played_ = 0;
        started_ = true;
        run(pa_stream_cork(stream_, 0, nullptr, nullptr));
        timingAsked_ = false;
        askTiming();
    }

    void stop() override
    {
        LoopLock lock(loop_);
        started_ = false;
        if (!alive())
            return;
        run(pa_stream_cork(stream_, 1, nullptr, nullptr));
        run(pa_stream_flush(stream_, nullptr, nullptr));
    }

    std::optional<double> playedTime() override
    {
        LoopLock lock(loop_);
        if (!alive() || !started_)
            return std::nullopt;
        askTiming();
        if (!heard_)
            return std::nullopt;
        // From the last report on, time runs by the host clock for a short while, and only
        // once the sound is heard and the server says it plays: a stream the server has not
        // yet begun to read reports that it plays.
        double played = heard_->position - base_;
        if (played > 0 && heard_->playing)
            played += std::min(hostTime() - heard_->at, extrapolation);
        played_ = std::max(played_, played);
        return played_;
    }

    bool failed() override
    {
        LoopLock lock(loop_);
        return !alive();
    }

private:
    // One report of the server: the stream's position heard, and when it came.
    struct Heard {
        double position = 0; // seconds on the stream's clock
        double at = 0;       // host time
        bool playing = false;
    };

    bool alive() const
    {
        return pa_stream_get_state(stream_) == PA_STREAM_READY &&
               pa_context_get_state(pa_stream_get_context(stream_)) == PA_CONTEXT_READY;
    }

    static void run(pa_operation* operation)
    {
        if (operation)
            pa_operation_unref(operation);
    }

    // Under the loop's lock: asks the server where it is, unless it was asked a moment ago.
    void askTiming()
    {
        const double now = hostTime();
        if (!started_ || (timingAsked_ && now - askedAt_ < timingInterval))
            return;
        pa_operation* asked = pa_stream_update_timing_info(stream_, nullptr, nullptr);
        if (!asked)
            return;
        pa_operation_unref(asked);
        timingAsked_ = true;
        askedAt_ = now;
    }

    // On the loop's thread: a report came.
    void timingUpdated()
    {
        pa_usec_t usec = 0;
        const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
        if (!started_ || !timing || pa_stream_get_time(stream_, &usec) < 0)
            return;
        heard_ = Heard{double(usec) / 1e6, hostTime(), timing->playing != 0};
    }

    pa_threaded_mainloop* loop_;
    pa_stream* stream_;
    size_t frameBytes_;
    double bytesPerSecond_;
    // Under the loop's lock.
    bool started_ = false;
    double base_ = 0; // where the sound of this start begins on the stream's clock
    std::optional<Heard> heard_;
    double played_ = 0;
    bool timingAsked_ = false;
    double askedAt_ = 0;
};

} // namespace

PulseAudioOutput::PulseAudioOutput(const char* name) : name_(name) {}

PulseAudioOutput::~PulseAudioOutput()
{
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    disconnect();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseAudioOutput::disconnect()
{
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

bool PulseAudioOutput::connected()
{
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
        return true;
    disconnect();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), name_);
    if (!context_)
        return false;
    pa_context_set_state_callback(
        context_, [](pa_context*, void* loop) { signalLoop(static_cast<pa_threaded_mainloop*>(loop)); }, loop_);
    // Never start a server of our own: without one the preview keeps time by itself.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        disconnect();
        return false;
    }
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            disconnect();
            return false;
        }
        pa_threaded_mainloop_wait(loop_);
    }
}

std::unique_ptr<AudioStream> PulseAudioOutput::open(int sampleRate, int channels)
{
    std::lock_guard opening(opening_);
    if (!loop_) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_ || pa_threaded_mainloop_start(loop_) < 0)
            return nullptr;
    }
    LoopLock lock(loop_);
    if (!connected())
        return nullptr;

    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = uint32_t(std::max(sampleRate, 1));
    spec.channels = uint8_t(std::clamp(channels, 1, int(PA_CHANNELS_MAX)));
    pa_stream* stream = pa_stream_new(context_, "Preview", &spec, nullptr);
    if (!stream)
        return nullptr;
    pa_stream_set_state_callback(
        stream, [](pa_stream*, void* loop) { signalLoop(static_cast<pa_threaded_mainloop*>(loop)); }, loop_);
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(targetLatency * 1e6), &spec));
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(-1);
    // The server's own reports, not the library's guess between them: on a stream the server
    // has not yet begun to read, the guess runs ahead and then holds still.
    const auto flags = pa_stream_flags_t(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        return nullptr;
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY)
            return std::make_unique<PulseStream>(loop_, stream, spec);
        if (!PA_STREAM_IS_GOOD(state)) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_unref(stream);
            return nullptr;
        }
        pa_threaded_mainloop_wait(loop_);
    }
}
