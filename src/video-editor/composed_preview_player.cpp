#include "video-editor/composed_preview_player.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

// While playing without a frame due, the clock is looked at this often.
constexpr int idlePollMs = 10;

} // namespace

ComposedPreviewPlayer::ComposedPreviewPlayer(MediaReaders& readers, AudioOutput* audio, QObject* parent)
    : QObject(parent)
{
    tickTimer_.setTimerType(Qt::PreciseTimer);
    connect(&tickTimer_, &QTimer::timeout, this, [this] {
        if (tick_)
            tick_(currentTime());
    });
    presentTimer_.setSingleShot(true);
    presentTimer_.setTimerType(Qt::PreciseTimer);
    connect(&presentTimer_, &QTimer::timeout, this, &ComposedPreviewPlayer::present);
    ahead_ = std::make_unique<PreviewRenderAhead>(readers, audio, [this] {
        QMetaObject::invokeMethod(this, &ComposedPreviewPlayer::present, Qt::QueuedConnection);
    });
}

ComposedPreviewPlayer::~ComposedPreviewPlayer()
{
    // The worker stops first; a seek still waiting learns it never finished.
    ahead_.reset();
    if (pending_ && pending_->done)
        pending_->done(false);
}

double ComposedPreviewPlayer::duration() const
{
    if (!item_ || !item_->asset)
        return 0;
    return double(item_->asset->duration()) / double(compositionTimeScale);
}

double ComposedPreviewPlayer::currentTime() const
{
    if (!playing_)
        return position_;
    return std::clamp(ahead_->clock(), 0.0, std::max(duration(), 0.0));
}

void ComposedPreviewPlayer::send(bool drawFirst)
{
    PreviewRenderAhead::Order order;
    order.generation = ++generation_;
    order.item = item_;
    order.itemID = itemID_;
    order.start = position_;
    order.playing = playing_;
    // A seek not yet shown stays asked for.
    order.drawFirst = drawFirst || pending_.has_value();
    if (pending_)
        pending_->generation = order.generation;
    ahead_->order(std::move(order));
    schedule();
}

void ComposedPreviewPlayer::settleSeek(bool finished)
{
    if (!pending_)
        return;
    std::function<void(bool)> done = std::move(pending_->done);
    pending_.reset();
    if (done)
        done(finished);
}

void ComposedPreviewPlayer::setPlaying(bool playing)
{
    if (playing_ == playing)
        return;
    playing_ = playing;
    if (playing_ && tick_)
        tickTimer_.start();
    else
        tickTimer_.stop();
    if (rateObserver_)
        rateObserver_(rate());
}

void ComposedPreviewPlayer::replaceCurrentItem(std::optional<PlayerItem> item)
{
    settleSeek(false);
    item_ = std::move(item);
    ++itemID_;
    status_ = ItemStatus::unknown;
    error_.reset();
    position_ = 0;
    setPlaying(false);
    send(item_.has_value());
}

void ComposedPreviewPlayer::play()
{
    if (!item_ || status_ == ItemStatus::failed || playing_)
        return;
    setPlaying(true);
    send(false);
}

void ComposedPreviewPlayer::pause()
{
    if (!playing_)
        return;
    position_ = currentTime();
    setPlaying(false);
    send(false);
    if (tick_)
        tick_(position_);
}

void ComposedPreviewPlayer::seek(double seconds, std::function<void(bool)> done)
{
    settleSeek(false);
    position_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, duration());
    if (!item_ || status_ == ItemStatus::failed) {
        if (done)
            done(false);
        return;
    }
    pending_ = PendingSeek{0, std::move(done)};
    send(true);
}

void ComposedPreviewPlayer::setTimeObserver(double interval, std::function<void(double)> tick)
{
    tick_ = std::move(tick);
    tickTimer_.setInterval(int(std::lround(std::max(interval, 0.01) * 1000)));
    if (tick_ && playing_)
        tickTimer_.start();
    else
        tickTimer_.stop();
}

void ComposedPreviewPlayer::setPictureObserver(std::function<void(const QImage&)> observer)
{
    pictureObserver_ = std::move(observer);
    if (pictureObserver_ && !picture_.isNull())
        pictureObserver_(picture_);
}

void ComposedPreviewPlayer::present()
{
    for (const PreviewRenderAhead::Report& report : ahead_->takeReports()) {
        if (report.itemID != itemID_)
            continue;
        if (report.error) {
            status_ = ItemStatus::failed;
            error_ = report.error;
            settleSeek(false);
            if (playing_)
                position_ = currentTime();
            setPlaying(false);
            if (statusObserver_)
                statusObserver_(status_);
            return;
        }
        if (status_ == ItemStatus::unknown) {
            status_ = ItemStatus::readyToPlay;
            if (statusObserver_)
                statusObserver_(status_);
        }
    }

    const double now = currentTime();
    std::deque<PreviewRenderAhead::Frame> due = ahead_->takeDue(now);
    if (!due.empty()) {
        // Only the newest due frame is shown; the ones before it came too late.
        counts_.late += std::int64_t(due.size()) - 1;
        ++counts_.shown;
        PreviewRenderAhead::Frame& shown = due.back();
        const bool seekDone = pending_ && std::any_of(due.begin(), due.end(), [this](const auto& frame) {
            return frame.first && frame.generation == pending_->generation;
        });
        picture_ = std::move(shown.picture);
        if (pictureObserver_)
            pictureObserver_(picture_);
        if (seekDone)
            settleSeek(true);
    }
    if (playing_ && now >= duration()) {
        // The end of the item: playback stops there.
        position_ = duration();
        setPlaying(false);
        send(false);
        if (tick_)
            tick_(position_);
    }
    schedule();
}

void ComposedPreviewPlayer::schedule()
{
    if (!playing_) {
        presentTimer_.stop();
        return;
    }
    int wait = idlePollMs;
    if (const std::optional<double> next = ahead_->nextFrameTime())
        wait = std::clamp(int(std::ceil((*next - currentTime()) * 1000)), 1, idlePollMs);
    presentTimer_.start(wait);
}
