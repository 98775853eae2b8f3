#include "capture/recording_controls.h"

#include "capture/recording_overlay.h"
#include "model/timeline.h"
#include "platform/defaults.h"

#include <QRegularExpression>

#include <type_traits>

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

namespace {

// A setting stored as text or as a number; absent or not a number gives nothing.
template <typename Number>
std::optional<Number> settingNumber(const Defaults& settings, const QString& key)
{
    if (!settings.contains(key))
        return std::nullopt;
    bool ok = false;
    const QString text = settings.string(key);
    Number value{};
    if constexpr (std::is_same_v<Number, double>)
        value = text.toDouble(&ok);
    else
        value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

Inputs inputsOf(const RecordingOverlay& overlay)
{
    Inputs inputs;
    const RecordingModel* model = overlay.model();
    if (!model)
        return inputs;
    const Defaults& settings = model->settings();
    const State state = stateOf(overlay);
    const bool camera = settings.boolean(QStringLiteral("cameraEnabled"));
    inputs.cameraPreview = camera;
    inputs.microphone = settings.boolean(QStringLiteral("microphoneEnabled"));
    inputs.systemAudio = settings.boolean(QStringLiteral("systemAudio")) && state.recording;
    inputs.layoutMenu = camera && state.recording && !state.framing;

    RecordingLayoutPreview& preview = inputs.preview;
    preview.layout =
        state.recording
            ? model->activeLayout()
            : CameraLayout::fromRawValue(settings.string(QStringLiteral("recordingLayout"))).value_or(CameraLayout::pip);
    preview.corner = settingNumber<int>(settings, QStringLiteral("recordingCorner")).value_or(3);
    const double size = settingNumber<double>(settings, QStringLiteral("recordingCameraSize")).value_or(0);
    preview.fraction = size > 0 ? size : overlay.format().defaultCameraSize();
    return inputs;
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
