#include "video-editor/preview_render_ahead.h"

#include "model/kelv_error.h"
#include "platform/audio_output.h"
#include "platform/host_clock.h"
#include "platform/video_track_reader.h"
#include "video/audio_mixer.h"
#include "video/composition_renderer.h"
#include "video-editor/recycled_media_readers.h"
#include "video/video_composer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Sound is kept queued this far ahead of the clock; the stream asks for no more.
constexpr qint64 soundChunk = AudioMixer::sampleRate / 50;
// While sound plays the feeder wakes this often to top it up.
constexpr auto feedInterval = std::chrono::milliseconds(8);

} // namespace

struct PreviewRenderAhead::Work {
    explicit Work(MediaReaders& readers) : readers(readers) {}

    // A rebuilt item reads the same files: its readers start where the last ones stood. The
    // sound's readers stay open from one play to the next.
    RecycledMediaReaders readers;
    std::uint64_t itemID = 0;
    std::unique_ptr<CompositionRenderer> renderer;
    double frameRate = 30;
    double duration = 0;
    // The item whose sound is still to be started, once the first frame is drawn.
    std::optional<PlayerItem> sound;
    // The stream the sound plays through, kept from one start to the next: the sound server
    // may take a while to begin reading a new one, and then time would wait for it.
    std::shared_ptr<AudioStream> output;
    std::uint64_t generation = 0;
    bool playing = false;
    qint64 nextFrame = 0; // index on the frame grid of the next frame to draw
    bool drawFirst = false;
    double start = 0;
};

PreviewRenderAhead::PreviewRenderAhead(MediaReaders& readers, AudioOutput* audio, std::function<void()> wake)
    : audio_(audio), wake_(std::move(wake)), work_(std::make_unique<Work>(readers)),
      thread_([this] { run(); }), feeder_([this] { feed(); })
{
}

PreviewRenderAhead::~PreviewRenderAhead()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    feeding_.notify_all();
    thread_.join();
    feeder_.join();
    // Its readers go back to the worker's pool, which goes first.
    feedMixer_.reset();
}

void PreviewRenderAhead::order(Order order)
{
    {
        std::lock_guard lock(mutex_);
        order_ = std::move(order);
        frames_.clear();
        anchor_ = order_.start;
        anchorAt_ = hostTime();
        running_ = order_.playing;
        waitingForSound_ = order_.playing && audio_ && order_.item && order_.item->audioMix;
        // Silent at once; the stream stays for the next start.
        if (stream_)
            stream_->stop();
        stream_.reset();
        feedMixer_.reset();
    }
    changed_.notify_all();
}

double PreviewRenderAhead::clock()
{
    std::unique_lock lock(mutex_);
    if (!running_ || waitingForSound_)
        return anchor_;
    const double now = hostTime();
    if (std::shared_ptr<AudioStream> stream = stream_) {
        lock.unlock();
        const bool failed = stream->failed();
        const std::optional<double> played = failed ? std::nullopt : stream->playedTime();
        lock.lock();
        if (stream_ == stream) {
            if (failed) {
                // The server went away: time goes on from the last position it reported.
                stream_.reset();
            } else {
                anchor_ = streamStart_ + played.value_or(0);
                anchorAt_ = now;
                return anchor_;
            }
        }
    }
    return anchor_ + (now - anchorAt_);
}

PreviewRenderAhead::Clock PreviewRenderAhead::clockSource()
{
    std::lock_guard lock(mutex_);
    return stream_ ? Clock::sound : Clock::steady;
}

std::deque<PreviewRenderAhead::Frame> PreviewRenderAhead::takeDue(double now)
{
    std::deque<Frame> taken;
    {
        std::lock_guard lock(mutex_);
        while (!frames_.empty() && (frames_.front().first || frames_.front().time <= now)) {
            taken.push_back(std::move(frames_.front()));
            frames_.pop_front();
        }
    }
    if (!taken.empty())
        changed_.notify_all();
    return taken;
}

std::optional<double> PreviewRenderAhead::nextFrameTime()
{
    std::lock_guard lock(mutex_);
    if (frames_.empty())
        return std::nullopt;
    return frames_.front().time;
}

std::deque<PreviewRenderAhead::Report> PreviewRenderAhead::takeReports()
{
    std::lock_guard lock(mutex_);
    std::deque<Report> taken;
    taken.swap(reports_);
    return taken;
}

bool PreviewRenderAhead::current(std::uint64_t generation)
{
    std::lock_guard lock(mutex_);
    return !stopping_ && order_.generation == generation;
}

void PreviewRenderAhead::begin(const Order& order)
{
    Work& w = *work_;
    w.generation = order.generation;
    w.playing = order.playing;
    w.drawFirst = order.drawFirst;
    w.start = order.start;
    w.sound.reset();
    if (w.itemID != order.itemID) {
        w.renderer.reset();
        w.itemID = order.itemID;
        if (order.item && order.item->asset && order.item->videoComposition) {
            w.renderer = std::make_unique<CompositionRenderer>(w.readers, order.item->asset,
                                                               order.item->videoComposition);
            w.frameRate = double(std::max<qint64>(order.item->videoComposition->frameRate, 1));
            w.duration = double(order.item->asset->duration()) / double(compositionTimeScale);
        }
        // An item with sound opens its stream before it plays, so the server is ready for it.
        if (audio_ && order.item && order.item->audioMix && (!w.output || w.output->failed()))
            w.output = audio_->open(AudioMixer::sampleRate, AudioMixer::channels);
        std::lock_guard lock(mutex_);
        soundToOpen_.reset();
        if (audio_ && order.item && order.item->asset && order.item->audioMix)
            soundToOpen_ = order.item;
    }
    if (!w.renderer)
        w.drawFirst = false;
    // The frame grid of the composition: the first frame after the start lies on it.
    w.nextFrame = qint64(std::floor(order.start * w.frameRate)) + 1;
    if (w.playing && audio_ && order.item && order.item->asset && order.item->audioMix)
        w.sound = order.item;
}

bool PreviewRenderAhead::startSound()
{
    Work& w = *work_;
    const std::optional<PlayerItem> item = std::exchange(w.sound, std::nullopt);
    const std::uint64_t generation = w.generation;
    {
        // Opened here now; files the feeder is opening are waited for, not opened twice.
        std::unique_lock lock(mutex_);
        soundToOpen_.reset();
        changed_.wait(lock, [this] { return !openingSound_; });
    }
    std::unique_ptr<AudioMixer> mixer;
    std::shared_ptr<AudioStream> stream;
    if (item) {
        mixer = std::make_unique<AudioMixer>(w.readers, *item->asset, *item->audioMix);
        if (mixer->isEmpty())
            mixer.reset();
    }
    if (mixer) {
        // The tracks seek to the start; their files open and the first sound is decoded
        // before the stream is there to wait for it.
        mixer->seek(AudioMixer::framesBefore(VideoComposer::ticks(w.start)));
        const std::vector<float> first = mixer->read(soundChunk);
        if (!current(generation))
            return false;
        if (!w.output || w.output->failed())
            w.output = audio_->open(AudioMixer::sampleRate, AudioMixer::channels);
        stream = w.output;
        if (stream) {
            // What an older start left queued goes; the new sound is filled in at once, so it
            // starts without waiting for the feeder.
            stream->stop();
            stream->write(first.data(), soundChunk);
            for (long long writable = stream->writableFrames(); writable > 0; writable = stream->writableFrames()) {
                const qint64 n = std::min<qint64>(writable, soundChunk);
                stream->write(mixer->read(n).data(), n);
            }
            stream->start();
        } else {
            mixer.reset();
        }
    }
    std::lock_guard lock(mutex_);
    if (order_.generation != generation) {
        if (stream)
            stream->stop();
        return false;
    }
    // Time runs from the start from now on: by the stream, or by itself without sound.
    waitingForSound_ = false;
    anchor_ = w.start;
    anchorAt_ = hostTime();
    if (stream) {
        stream_ = std::move(stream);
        streamStart_ = w.start;
        // From here the feeder alone reads the mixer.
        feedMixer_ = std::move(mixer);
        feedItemID_ = w.itemID;
    }
    return true;
}

void PreviewRenderAhead::feed()
{
    for (;;) {
        std::shared_ptr<AudioStream> stream;
        std::shared_ptr<AudioMixer> mixer;
        std::uint64_t itemID = 0;
        std::optional<PlayerItem> toOpen;
        {
            std::unique_lock lock(mutex_);
            feeding_.wait_for(lock, feedInterval, [this] { return stopping_; });
            if (stopping_)
                return;
            stream = stream_;
            mixer = feedMixer_;
            itemID = feedItemID_;
            if (!stream || !mixer) {
                toOpen = std::exchange(soundToOpen_, std::nullopt);
                openingSound_ = toOpen.has_value();
            }
        }
        if (toOpen) {
            // The first sound read opens the files; let go, their readers wait in the pool
            // for the play. A file that cannot be read is reported by the play.
            try {
                AudioMixer(work_->readers, *toOpen->asset, *toOpen->audioMix).read(1);
            } catch (const KelvError&) {
            }
            {
                std::lock_guard lock(mutex_);
                openingSound_ = false;
            }
            changed_.notify_all();
        }
        if (!stream || !mixer)
            continue;
        try {
            for (long long writable = stream->writableFrames(); writable > 0; writable = stream->writableFrames()) {
                const qint64 n = std::min<qint64>(writable, soundChunk);
                const std::vector<float> samples = mixer->read(n);
                stream->write(samples.data(), n);
                std::lock_guard lock(mutex_);
                if (stream_ != stream || stopping_)
                    break;
            }
        } catch (const KelvError& error) {
            std::lock_guard lock(mutex_);
            if (stream_ == stream) {
                reports_.push_back(Report{itemID, error.message()});
                stream_->stop();
                stream_.reset();
                feedMixer_.reset();
                running_ = false;
            }
            wake_();
        }
    }
}

bool PreviewRenderAhead::soundDue() const
{
    const Work& w = *work_;
    return w.sound.has_value() && !w.drawFirst;
}

bool PreviewRenderAhead::wantsFrame() const
{
    const Work& w = *work_;
    if (!w.renderer || frames_.size() >= aheadFrames)
        return false;
    return w.drawFirst || (w.playing && double(w.nextFrame) / w.frameRate < w.duration);
}

void PreviewRenderAhead::run()
{
    Work& w = *work_;
    for (;;) {
        std::optional<Order> fresh;
        bool drawing = false;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [&] {
                return stopping_ || order_.generation != w.generation || wantsFrame() || soundDue();
            };
            changed_.wait(lock, ready);
            if (stopping_)
                return;
            if (order_.generation != w.generation)
                fresh = order_;
            else
                drawing = wantsFrame();
        }

        std::optional<QString> failure;
        try {
            if (fresh) {
                begin(*fresh);
                std::lock_guard lock(mutex_);
                drawing = wantsFrame();
            }
            // The sound starts once the picture asked for is drawn: a seek shows at once.
            if (soundDue() && !startSound())
                continue;
            if (!drawing)
                continue;
            Frame frame;
            frame.generation = w.generation;
            if (w.drawFirst) {
                frame.time = w.start;
                frame.first = true;
                w.drawFirst = false;
            } else {
                frame.time = double(w.nextFrame++) / w.frameRate;
            }
            frame.picture = w.renderer->render(VideoComposer::ticks(frame.time));
            {
                std::lock_guard lock(mutex_);
                if (order_.generation != w.generation)
                    continue;
                if (frame.first) {
                    reports_.push_back(Report{w.itemID, std::nullopt});
                    // Without sound, time starts once the picture asked for is there.
                    if (!stream_ && !waitingForSound_) {
                        anchor_ = w.start;
                        anchorAt_ = hostTime();
                    }
                }
                frames_.push_back(std::move(frame));
            }
            wake_();
        } catch (const KelvError& error) {
            failure = error.message();
        } catch (const std::exception&) {
            failure = QStringLiteral("The video preview could not be played.");
        }
        if (failure) {
            w.renderer.reset();
            w.sound.reset();
            {
                std::lock_guard lock(mutex_);
                reports_.push_back(Report{w.itemID, failure});
                if (stream_)
                    stream_->stop();
                stream_.reset();
                feedMixer_.reset();
                running_ = false;
                waitingForSound_ = false;
            }
            wake_();
        }
    }
}
