#pragma once

#include "video-editor/preview_player.h"
#include "video-editor/preview_render_ahead.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

class AudioOutput;
class MediaReaders;

// The editor's player: it draws the item's composition itself, a few frames ahead on a worker
// thread, plays its sound through the audio output, and shows each frame on the main thread
// when the clock reaches it (a frame whose successor is already due is dropped as late). The
// sound stream's position is the clock; without a sound server or without sound, a steady
// clock. Main thread only.
class ComposedPreviewPlayer final : public QObject, public PreviewPlayer {
    Q_OBJECT
public:
    // `audio` may be null: the preview is then silent. Both outlive the player.
    ComposedPreviewPlayer(MediaReaders& readers, AudioOutput* audio, QObject* parent = nullptr);
    ~ComposedPreviewPlayer() override;

    void replaceCurrentItem(std::optional<PlayerItem> item) override;
    void play() override;
    void pause() override;
    float rate() const override { return playing_ ? 1.0f : 0.0f; }
    void seek(double seconds, std::function<void(bool)> done = {}) override;
    void setTimeObserver(double interval, std::function<void(double)> tick) override;
    void setRateObserver(std::function<void(float)> observer) override { rateObserver_ = std::move(observer); }
    void setStatusObserver(std::function<void(ItemStatus)> observer) override { statusObserver_ = std::move(observer); }
    void setPictureObserver(std::function<void(const QImage&)> observer) override;
    ItemStatus itemStatus() const override { return status_; }
    std::optional<QString> itemError() const override { return error_; }

    // Where playback is now, in seconds of the item.
    double currentTime() const;
    // What keeps time while playing.
    PreviewRenderAhead::Clock clockSource() const { return ahead_->clockSource(); }
    // The picture shown last.
    const QImage& picture() const { return picture_; }
    // Frames shown and frames dropped as late since the player was made.
    struct Counts {
        std::int64_t shown = 0;
        std::int64_t late = 0;
    };
    Counts counts() const { return counts_; }

private:
    struct PendingSeek {
        std::uint64_t generation = 0;
        std::function<void(bool)> done;
    };

    // Hands the worker what to do now.
    void send(bool drawFirst);
    // Shows the frames that are due and takes the worker's reports.
    void present();
    void schedule();
    void settleSeek(bool finished);
    void setPlaying(bool playing);
    double duration() const;

    std::optional<PlayerItem> item_;
    std::uint64_t itemID_ = 0;
    std::uint64_t generation_ = 0;
    ItemStatus status_ = ItemStatus::unknown;
    std::optional<QString> error_;
    bool playing_ = false;
    double position_ = 0; // while paused
    std::optional<PendingSeek> pending_;
    QImage picture_;
    Counts counts_;

    std::function<void(double)> tick_;
    std::function<void(float)> rateObserver_;
    std::function<void(ItemStatus)> statusObserver_;
    std::function<void(const QImage&)> pictureObserver_;
    QTimer tickTimer_;
    QTimer presentTimer_;
    std::unique_ptr<PreviewRenderAhead> ahead_; // last: its worker stops before the rest goes
};
