#pragma once

#include "model/kelv_error.h"
#include "platform/screen_stream.h"

#include <mutex>
#include <optional>

// A stream whose frames the test pushes by hand while it runs.
class FakeScreenStream final : public ScreenStream {
public:
    std::optional<QString> refusal; // start throws it

    void start(FrameHandler frames, StopHandler stopped) override
    {
        if (refusal)
            throw KelvError(*refusal);
        std::lock_guard lock(mutex_);
        frames_ = std::move(frames);
        stopped_ = std::move(stopped);
    }
    void stop() override
    {
        std::lock_guard lock(mutex_);
        frames_ = nullptr;
        stopped_ = nullptr;
    }

    // False when the stream is not running.
    bool push(MediaSample frame)
    {
        std::lock_guard lock(mutex_);
        if (!frames_)
            return false;
        frames_(std::move(frame));
        return true;
    }
    bool end(const QString& reason)
    {
        std::lock_guard lock(mutex_);
        if (!stopped_)
            return false;
        stopped_(reason);
        return true;
    }

private:
    std::mutex mutex_;
    FrameHandler frames_;
    StopHandler stopped_;
};

// Opens one fake stream per call and keeps the settings it was asked for.
class FakeScreenStreams final : public ScreenStreams {
public:
    std::optional<QString> refusal; // the next stream refuses to start with it
    std::optional<ScreenStreamSettings> settings;
    FakeScreenStream* last = nullptr; // owned by the recorder

    std::unique_ptr<ScreenStream> open(const ScreenStreamSettings& s) override
    {
        settings = s;
        auto stream = std::make_unique<FakeScreenStream>();
        stream->refusal = refusal;
        last = stream.get();
        return stream;
    }
};
