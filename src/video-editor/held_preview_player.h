#pragma once

#include "video-editor/preview_player.h"

// A player that holds its item and position and never plays: the editor's preview until
// playback is built, and wherever a page needs a player that shows nothing.
class HeldPreviewPlayer final : public PreviewPlayer {
public:
    void replaceCurrentItem(std::optional<PlayerItem> item) override { item_ = std::move(item); }
    void play() override {}
    void pause() override {}
    float rate() const override { return 0; }
    void seek(double seconds, std::function<void(bool)> done = {}) override;
    void setTimeObserver(double, std::function<void(double)> tick) override { tick_ = std::move(tick); }
    void setRateObserver(std::function<void(float)>) override {}
    void setStatusObserver(std::function<void(ItemStatus)>) override {}
    void setPictureObserver(std::function<void(const QImage&)>) override {}
    ItemStatus itemStatus() const override { return item_ ? ItemStatus::readyToPlay : ItemStatus::unknown; }
    std::optional<QString> itemError() const override { return std::nullopt; }

    double position() const { return position_; }

private:
    std::optional<PlayerItem> item_;
    std::function<void(double)> tick_;
    double position_ = 0;
};
