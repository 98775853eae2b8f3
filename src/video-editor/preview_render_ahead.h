#pragma once

#include "video/composition.h"

#include <QImage>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class AudioOutput;
class AudioMixer;
class AudioStream;
class MediaReaders;

// The preview's worker thread: from a start time it renders the frames of one item a few
// ahead through a CompositionRenderer of its own, and while playing mixes the sound as the
// export does, which a second thread feeds to a stream of the audio output. The stream's playback position
// is the clock the frames are shown against; a steady clock stands in without sound. The
// stream opens with an item that has sound and stays, stopped between plays.
//
// Each order (a new item, a seek, play, pause) gets the next generation number; whatever the
// worker was doing for an older one is dropped, never waited for. Orders and results cross
// the thread under one mutex; `wake` runs on the worker when a frame or a report is ready.
class PreviewRenderAhead {
public:
    static constexpr std::size_t aheadFrames = 4;

    struct Order {
        std::uint64_t generation = 0;
        std::optional<PlayerItem> item;
        std::uint64_t itemID = 0; // changes with the item
        double start = 0;         // seconds on the item's timeline
        bool playing = false;
        // Whether the frame at `start` is drawn first (a pause keeps the picture shown).
        bool drawFirst = true;
    };

    struct Frame {
        std::uint64_t generation = 0;
        double time = 0;
        bool first = false; // the frame at the order's start
        QImage picture;
    };

    // What happened to an item: its first frame was drawn, or it failed with a sentence.
    struct Report {
        std::uint64_t itemID = 0;
        std::optional<QString> error;
    };

    enum class Clock { steady, sound };

    PreviewRenderAhead(MediaReaders& readers, AudioOutput* audio, std::function<void()> wake);
    ~PreviewRenderAhead(); // stops and joins the worker

    PreviewRenderAhead(const PreviewRenderAhead&) = delete;
    PreviewRenderAhead& operator=(const PreviewRenderAhead&) = delete;

    // Replaces what the worker does; frames of older generations are no longer handed out.
    void order(Order order);
    // Where playback is, in seconds on the item's timeline, for the current order.
    double clock();
    Clock clockSource();
    // The frames of the current generation due at `now` (at or before it), oldest first,
    // taken out; the frame at an order's start is always due.
    std::deque<Frame> takeDue(double now);
    // The earliest ready frame's time, if any.
    std::optional<double> nextFrameTime();
    std::deque<Report> takeReports();

private:
    void run();
    // Worker: starts an order.
    void begin(const Order& order);
    // Worker: mixes up to the start and opens the stream. False when a newer order came.
    bool startSound();
    // Under the mutex: the sound of a playing order is to be started now.
    bool soundDue() const;
    // The feeder thread: keeps the stream topped up from the mixer, away from the drawing.
    void feed();
    // Under the mutex: whether the worker has a frame to draw and room for it.
    bool wantsFrame() const;
    bool current(std::uint64_t generation);

    AudioOutput* audio_;
    std::function<void()> wake_;

    std::mutex mutex_;
    std::condition_variable changed_;
    Order order_;
    bool stopping_ = false;
    std::deque<Frame> frames_;
    std::deque<Report> reports_;
    // The clock: media time `anchor` at steady time `anchorAt`, advancing while playing; the
    // stream's time replaces the steady one while it reports.
    double anchor_ = 0;
    double anchorAt_ = 0;
    bool running_ = false;
    // A playing order whose sound has not started: time holds at its start.
    bool waitingForSound_ = false;
    std::shared_ptr<AudioStream> stream_;
    std::shared_ptr<AudioMixer> feedMixer_;
    std::uint64_t feedItemID_ = 0;
    std::condition_variable feeding_;
    double streamStart_ = 0;
    // A new item whose sound files the feeder opens while it has nothing to feed, so the
    // first play does not wait for them. It opens them through the worker's readers, whose
    // sound readers keep a lock of their own.
    std::optional<PlayerItem> soundToOpen_;
    bool openingSound_ = false;

    // Worker only.
    struct Work;
    std::unique_ptr<Work> work_;
    std::thread thread_; // last: started once everything above exists
    std::thread feeder_;
};
