#pragma once

#include "model/kelv_error.h"
#include "platform/task.h"
#include "video-editor/preview_player.h"
#include "video-editor/video_editor_state.h"
#include "video/composition.h"

#include <QList>
#include <QString>

#include <coroutine>
#include <memory>
#include <utility>

// A player whose seeks finish when the test says: each seek waits until complete() or until
// a newer seek or item interrupts it, as the real one does.
class ScriptedPreviewPlayer final : public PreviewPlayer {
public:
    void replaceCurrentItem(std::optional<PlayerItem> item) override
    {
        interrupt();
        items.append(item);
        status = ItemStatus::unknown;
        error.reset();
    }
    void play() override { setRate(1); }
    void pause() override
    {
        ++pauses;
        setRate(0);
    }
    float rate() const override { return rate_; }
    void seek(double seconds, std::function<void(bool)> done = {}) override
    {
        interrupt();
        seeks.append(seconds);
        pending = std::move(done);
    }
    void setTimeObserver(double interval, std::function<void(double)> t) override
    {
        tickInterval = interval;
        tick = std::move(t);
    }
    void setRateObserver(std::function<void(float)> observer) override { rateObserver = std::move(observer); }
    void setStatusObserver(std::function<void(ItemStatus)> observer) override { statusObserver = std::move(observer); }
    void setPictureObserver(std::function<void(const QImage&)>) override {}
    ItemStatus itemStatus() const override { return status; }
    std::optional<QString> itemError() const override { return error; }

    // The last seek finishes.
    void complete()
    {
        if (auto done = std::exchange(pending, nullptr))
            done(true);
    }
    void fail(std::optional<QString> why)
    {
        status = ItemStatus::failed;
        error = std::move(why);
        if (statusObserver)
            statusObserver(status);
    }

    QList<std::optional<PlayerItem>> items;
    QList<double> seeks;
    std::function<void(bool)> pending;
    std::function<void(double)> tick;
    double tickInterval = 0;
    std::function<void(float)> rateObserver;
    std::function<void(ItemStatus)> statusObserver;
    ItemStatus status = ItemStatus::unknown;
    std::optional<QString> error;
    int pauses = 0;

private:
    void interrupt()
    {
        if (auto done = std::exchange(pending, nullptr))
            done(false);
    }
    void setRate(float r)
    {
        if (rate_ == r)
            return;
        rate_ = r;
        if (rateObserver)
            rateObserver(r);
    }
    float rate_ = 0;
};

// A composer whose builds wait until the test lets each one finish, with a result or with a
// sentence.
class GatedComposer {
public:
    struct Build {
        CaptureProject project;
        QString folder;
        std::coroutine_handle<> waiting;
        bool released = false;
        std::optional<QString> failure;
    };

    VideoEditorState::PreviewCompose compose()
    {
        return [this](CaptureProject project, QString folder) { return run(this, std::move(project), std::move(folder)); };
    }
    // Lets build `index` finish: with a result, or failing with `failure`.
    void release(qsizetype index, std::optional<QString> failure = std::nullopt)
    {
        Build& build = *builds[index];
        build.released = true;
        build.failure = std::move(failure);
        if (auto h = std::exchange(build.waiting, nullptr))
            h.resume();
    }

    QList<std::shared_ptr<Build>> builds;

private:
    // Holds a plain pointer: GCC 12 releases what a co_await operand owns once too often.
    struct Wait {
        Build* build;
        bool await_ready() const { return build->released; }
        void await_suspend(std::coroutine_handle<> h) { build->waiting = h; }
        void await_resume() const {}
    };

    static Task<VideoCompositionResult> run(GatedComposer* self, CaptureProject project, QString folder)
    {
        auto build = std::make_shared<Build>();
        build->project = std::move(project);
        build->folder = std::move(folder);
        self->builds.append(build);
        co_await Wait{build.get()};
        if (build->failure)
            throw KelvError(*build->failure);
        co_return VideoCompositionResult{std::make_shared<Composition>(), std::make_shared<VideoComposition>(),
                                         std::make_shared<AudioMix>()};
    }
};
