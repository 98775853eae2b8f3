#pragma once

#include "capture/recording_layout_preview.h"

#include <QString>

#include <cstdint>
#include <optional>

class RecordingModel;
class RecordingOverlay;

// What the recording controls show and do, apart from the widgets: the header, the footer
// in its three forms, which buttons are enabled, and the exact pixel entry.
namespace RecordingControls {

// A whole decimal number: an optional sign, then digits only, within 64 bits.
std::optional<std::int64_t> parseWholePixels(const QString& text);

enum class Footer { framing, starting, recording };

struct State {
    bool framing = true;
    int countdown = 0;
    bool recording = false;
    bool paused = false;
    bool busy = false;
    bool sourceUnavailable = false;
};
State stateOf(const RecordingOverlay& overlay);

QString title(const State& state);
Footer footer(const State& state);
// The pause button's text and whether it can be pressed.
QString pauseTitle(const State& state);
bool canPause(const State& state);
bool canStop(const State& state);
bool canRecord(const State& state);
bool canCancelStart(const State& state);

// The rows of the recording's inputs, as the settings stand when the controls redraw.
struct Inputs {
    bool cameraPreview = false;     // the layout thumbnail with the live camera
    bool microphone = false;        // the microphone's meter
    bool systemAudio = false;       // the computer audio's meter, once the recording runs
    bool layoutMenu = false;        // the camera layout menu, while recording with the camera
    RecordingLayoutPreview preview; // layout, corner and camera size; the picture is left out

    bool deviceRow() const { return cameraPreview || microphone; }
};
Inputs inputsOf(const RecordingOverlay& overlay);

// The header's figure: the pixel size while framing, else the elapsed time.
QString figure(const RecordingOverlay& overlay);
// The line beside Cancel during the countdown, true to where the controls are.
QString startingNote(const RecordingOverlay& overlay);

// Applies typed width and height; false (nothing changed) when either is not a whole
// number or the overlay cannot meet the size.
bool applyPixelFields(RecordingOverlay& overlay, const QString& width, const QString& height);

inline const QString pixelProblemHint =
    QStringLiteral("Enter whole pixels, at least 16 each, within the selected display or window.");
inline const QString pixelHint =
    QStringLiteral("Exact dimensions use Freeform. Export resolution is chosen in the editor.");

} // namespace RecordingControls
