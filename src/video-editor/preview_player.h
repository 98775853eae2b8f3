#pragma once

#include "video/composition.h"

#include <QString>

class QImage;

#include <functional>
#include <optional>

// The player behind the editor's preview: it plays one composition at a time and reports
// its time on the main thread. The editor reaches playback only through this.
class PreviewPlayer {
public:
    enum class ItemStatus { unknown, readyToPlay, failed };

    virtual ~PreviewPlayer() = default;

    // Puts a new item in place of the current one; nothing empties the player.
    virtual void replaceCurrentItem(std::optional<PlayerItem> item) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Above zero while playing.
    virtual float rate() const = 0;
    // Moves to `seconds` exactly (no tolerance either side). `done` learns whether the seek
    // finished (false when a later seek or a new item interrupted it).
    virtual void seek(double seconds, std::function<void(bool finished)> done = {}) = 0;
    // Calls `tick` with the playhead every `interval` seconds on the main thread; an empty
    // `tick` removes the observer.
    virtual void setTimeObserver(double interval, std::function<void(double seconds)> tick) = 0;
    // Calls `observer` with the rate on the main thread each time it changes, also when the
    // player stops by itself (a track broke); an empty observer ends the observation.
    virtual void setRateObserver(std::function<void(float rate)> observer) = 0;
    // Calls `observer` on the main thread when the current item's status changes; a replaced
    // item reports nothing more.
    virtual void setStatusObserver(std::function<void(ItemStatus status)> observer) = 0;
    // Calls `observer` on the main thread with each picture as it is shown.
    virtual void setPictureObserver(std::function<void(const QImage& picture)> observer) = 0;
    virtual ItemStatus itemStatus() const = 0;
    // Why the current item failed, when it says.
    virtual std::optional<QString> itemError() const = 0;
};
