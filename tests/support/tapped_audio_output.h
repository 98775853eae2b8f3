#pragma once

#include "platform/audio_output.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// A sound output that passes everything on to another and keeps, for the newest stream since
// it last stopped, the left channel of what it was given (its first `kept` samples) and the
// position it last reported as played.
class TappedAudioOutput final : public AudioOutput {
public:
    explicit TappedAudioOutput(AudioOutput& inner, std::size_t kept = std::numeric_limits<std::size_t>::max())
        : inner_(inner), kept_(kept)
    {
    }

    std::unique_ptr<AudioStream> open(int sampleRate, int channels) override
    {
        std::unique_ptr<AudioStream> stream = inner_.open(sampleRate, channels);
        if (!stream)
            return nullptr;
        auto tap = std::make_shared<Tap>();
        {
            std::lock_guard lock(mutex_);
            last_ = tap;
        }
        return std::make_unique<Stream>(std::move(stream), std::move(tap), channels, kept_);
    }

    // What the newest stream last said it had played.
    std::optional<double> lastPlayed()
    {
        const std::shared_ptr<Tap> tap = newest();
        if (!tap)
            return std::nullopt;
        std::lock_guard lock(tap->mutex);
        return tap->played;
    }

    // The left channel the newest stream was given since it last stopped.
    std::vector<float> lastStream()
    {
        const std::shared_ptr<Tap> tap = newest();
        if (!tap)
            return {};
        std::lock_guard lock(tap->mutex);
        return tap->left;
    }

private:
    struct Tap {
        std::mutex mutex;
        std::vector<float> left;
        std::optional<double> played;
    };
    class Stream final : public AudioStream {
    public:
        Stream(std::unique_ptr<AudioStream> inner, std::shared_ptr<Tap> tap, int channels, std::size_t kept)
            : inner_(std::move(inner)), tap_(std::move(tap)), channels_(channels), kept_(kept)
        {
        }
        long long writableFrames() override { return inner_->writableFrames(); }
        void write(const float* samples, long long frames) override
        {
            {
                std::lock_guard lock(tap_->mutex);
                for (long long i = 0; i < frames && tap_->left.size() < kept_; ++i)
                    tap_->left.push_back(samples[i * channels_]);
            }
            inner_->write(samples, frames);
        }
        void start() override { inner_->start(); }
        void stop() override
        {
            inner_->stop();
            std::lock_guard lock(tap_->mutex);
            tap_->left.clear();
            tap_->played.reset();
        }
        std::optional<double> playedTime() override
        {
            const std::optional<double> played = inner_->playedTime();
            std::lock_guard lock(tap_->mutex);
            if (played)
                tap_->played = played;
            return played;
        }
        bool failed() override { return inner_->failed(); }

    private:
        std::unique_ptr<AudioStream> inner_;
        std::shared_ptr<Tap> tap_;
        int channels_;
        std::size_t kept_;
    };

    std::shared_ptr<Tap> newest()
    {
        std::lock_guard lock(mutex_);
        return last_;
    }

    AudioOutput& inner_;
    const std::size_t kept_;
    std::mutex mutex_;
    std::shared_ptr<Tap> last_;
};
