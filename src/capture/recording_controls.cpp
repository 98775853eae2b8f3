#include "capture/recording_controls.h"

#include "capture/recording_overlay.h"
#include "model/timeline.h"

#include <QRegularExpression>

namespace RecordingControls {

std::optional<std::int64_t> parseWholePixels(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::int64_t(value);
}

State stateOf(const RecordingOverlay& overlay)
{
    State state;
    state.framing = overlay.preparing();
    state.sourceUnavailable = overlay.sourceUnavailable();
    if (const RecordingModel* model = overlay.model()) {
        state.countdown = model->countdown();
        state.recording = model->recording();
        state.paused = model->paused();
        state.busy = model->busy();
    }
    return state;
}

QString title(const State& state)
{
    if (state.framing)
        return QStringLiteral("Frame your recording");
    if (state.countdown >= 1)
        return QStringLiteral("Starting in %1…").arg(state.countdown);
    if (!state.recording)
        return QStringLiteral("Preparing…");
    return state.paused ? QStringLiteral("Paused") : QStringLiteral("Recording");
}

Footer footer(const State& state)
{
    if (state.framing)
        return Footer::framing;
    return state.recording ? Footer::recording : Footer::starting;
}

QString pauseTitle(const State& state)
{
    return state.paused ? QStringLiteral("Resume") : QStringLiteral("Pause");
}

bool canPause(const State& state)
{
    return !state.busy && !(state.paused && state.sourceUnavailable);
}

bool canStop(const State& state)
{
    return !state.busy;
}

bool canRecord(const State& state)
{
    return !state.sourceUnavailable;
}

bool canCancelStart(const State& state)
{
    return state.countdown != 0;
}

QString figure(const RecordingOverlay& overlay)
{
    if (overlay.preparing())
        return overlay.pixelSizeLabel();
    const RecordingModel* model = overlay.model();
    return Timeline::label(model ? model->elapsed() : 0);
}

QString startingNote(const RecordingOverlay& overlay)
{
    if (overlay.controlsHiddenWhileRecording())
        return QStringLiteral("Controls hide while recording");
    return overlay.controlsOutsideSource() ? QStringLiteral("Controls stay out of your video") : QString();
}

bool applyPixelFields(RecordingOverlay& overlay, const QString& width, const QString& height)
{
    const std::optional<std::int64_t> w = parseWholePixels(width);
    if (!w)
        return false;
    const std::optional<std::int64_t> h = parseWholePixels(height);
    if (!h)
        return false;
    return overlay.applyPixelSize(double(*w), double(*h));
}

} // namespace RecordingControls
