#include "video-editor/video_editor_state.h"

#include "model/kelv_error.h"
#include "model/timeline.h"
#include "platform/awaitables.h"
#include "video-editor/preview_player.h"
#include "video-editor/video_editor_host.h"
#include "video/video_composer.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace {

// The player reports the playhead this often.
constexpr double tickInterval = 0.1;
// The first frame of the trimmed screen footage lies this far past its start.
constexpr double firstFrameLead = 0.034;
constexpr double skipSeconds = 5;
constexpr double smallestScrubberEnd = 0.01;
constexpr std::chrono::milliseconds hideControlsAfter{2000};

QString sentenceOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const KelvError& error) {
        return error.message();
    } catch (...) {
        return QStringLiteral("The video preview could not be built.");
    }
}

} // namespace

VideoEditorState::~VideoEditorState()
{
    // A build or a hiding that resumes later finds itself cancelled and touches nothing.
    rebuild_.cancel();
    autoHide_.cancel();
    if (observing_)
        observePlayer(false);
}

void VideoEditorState::setPreviewCompose(PreviewCompose compose)
{
    compose_ = std::move(compose);
}

double VideoEditorState::scrubberEnd() const
{
    return project_.duration > smallestScrubberEnd ? project_.duration : smallestScrubberEnd;
}

void VideoEditorState::observePlayer(bool observe)
{
    if (!observe) {
        player_.setTimeObserver(tickInterval, {});
        player_.setRateObserver({});
        player_.setStatusObserver({});
        rebuild_.cancel();
        autoHide_.cancel();
        return;
    }
    connect(this, &VideoEditorState::revisionChanged, this, &VideoEditorState::startRebuild, Qt::UniqueConnection);
    startRebuild();
    startTimeObserver();
    QPointer<VideoEditorState> self(this);
    player_.setStatusObserver([self](PreviewPlayer::ItemStatus status) {
        if (self && status == PreviewPlayer::ItemStatus::failed)
            self->handleItemStatus();
    });
    player_.setRateObserver([self](float rate) {
        if (self)
            self->playerRateChanged(rate);
    });
    playerRateChanged(player_.rate());
}

void VideoEditorState::startRebuild()
{
    if (!observing_)
        return;
    rebuild_.cancel();
    rebuild_ = rebuildPreview();
}

Task<void> VideoEditorState::rebuildPreview()
{
    PreviewCompose compose = compose_;
    if (!compose) {
        MediaProbe* probe = host_.mediaProbe();
        // Nothing to build the preview with: it stays as it is.
        if (!probe)
            co_return;
        compose = [probe](CaptureProject project, QString folder) {
            return VideoComposer::compose(*probe, std::move(project), std::move(folder), false, std::nullopt, true);
        };
    }
    setLoading(true);
    const CaptureProject project = project_;
    const double time = time_;
    player_.pause();
    const QString folder = host_.projectFolder(project);

    // A cancelled build (a newer one took over, or the editor is gone) ends here silently.
    Caught<VideoCompositionResult> built = co_await caught(compose(project, folder));
    if (!built) {
        setLoading(false);
        host_.showError(sentenceOf(built.failure));
        co_return;
    }
    player_.replaceCurrentItem(VideoComposer::playerItem(*built.value));
    const double screenStart = project.screen ? project.screen->offset : 0;
    seek(std::max({time, project.edits.start + firstFrameLead, screenStart + firstFrameLead}));
    setLoading(false);
}

void VideoEditorState::handleItemStatus()
{
    if (player_.itemStatus() != PreviewPlayer::ItemStatus::failed)
        return;
    host_.showError(player_.itemError().value_or(QStringLiteral("The video preview could not be played.")));
}

void VideoEditorState::startTimeObserver()
{
    QPointer<VideoEditorState> self(this);
    player_.setTimeObserver(tickInterval, [self](double seconds) {
        if (self)
            self->handleTimeTick(seconds);
    });
}

void VideoEditorState::handleTimeTick(double seconds)
{
    if (!scrubbing_) {
        time_ = seconds;
        emit timeChanged();
    }
    const VideoEdits& edits = project_.edits;
    if (player_.rate() > 0 && edits.removedRanges) {
        // One section per tick: a chain of touching sections takes one tick each.
        for (const RemovedRange& range : *edits.removedRanges) {
            if (range.start <= time_ && time_ < range.end) {
                seek(std::min(range.end, edits.end));
                break;
            }
        }
    }
    if (player_.rate() > 0 && time_ >= edits.end)
        player_.pause();
}

void VideoEditorState::togglePlayback()
{
    if (player_.rate() > 0) {
        player_.pause();
        return;
    }
    const double start = project_.edits.start;
    if (Timeline::needsRestart(time_, start, project_.edits.end)) {
        time_ = start;
        emit timeChanged();
        QPointer<VideoEditorState> self(this);
        // An interrupted seek (a newer seek, a new item) leaves the player paused.
        player_.seek(start, [self](bool finished) {
            if (finished && self)
                self->player_.play();
        });
        return;
    }
    player_.play();
}

void VideoEditorState::skipBackward()
{
    player_.pause();
    seek(std::max(project_.edits.start, time_ - skipSeconds));
}

void VideoEditorState::skipForward()
{
    player_.pause();
    seek(std::min(time_ + skipSeconds, project_.edits.end));
}

void VideoEditorState::playerRateChanged(float rate)
{
    const bool playing = rate > 0;
    if (playing == isPlaying_)
        return;
    isPlaying_ = playing;
    playbackControlsVisible_ = true;
    noteActivity();
}

void VideoEditorState::noteActivity()
{
    ++playbackActivity_;
    autoHide_.cancel();
    autoHide_ = hidePlaybackControlsLater();
    emit changed();
}

Task<void> VideoEditorState::hidePlaybackControlsLater()
{
    if (!isPlaying_)
        co_return;
    co_await sleepFor(hideControlsAfter);
    if (!overPlaybackControls_ && !scrubbing_ && playbackControlsVisible_) {
        playbackControlsVisible_ = false;
        emit changed();
    }
}

void VideoEditorState::controlsHoverChanged(bool inside)
{
    overPlaybackControls_ = inside;
    playbackControlsVisible_ = true;
    noteActivity();
}

void VideoEditorState::previewHoverChanged()
{
    playbackControlsVisible_ = true;
    noteActivity();
}

void VideoEditorState::scrubbingChanged(bool editing)
{
    scrubbing_ = editing;
    if (editing)
        player_.pause();
    emit changed();
}

void VideoEditorState::scrub(double seconds)
{
    player_.pause();
    seek(seconds);
}
