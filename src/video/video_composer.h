#pragma once

#include "model/recorded_click.h"
#include "model/video_export_options.h"
#include "platform/task.h"
#include "video/composition.h"
#include "video/layer_transform.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>
#include <stop_token>

struct CaptureProject;
class MediaProbe;

// Turns a recording project into what is played and exported: its track files at their
// offsets, one instruction per layout segment with the screen and camera layers placed,
// the audio volumes and, when edits are drawn over the picture, the frame compositor's
// instructions. Keeps no state.
namespace VideoComposer {

// The largest picture the preview composes, either way round: a large screen's. The preview
// is drawn scaled into its area anyway; composing a larger canvas at full size only costs
// memory and time (an 8K frame takes seconds to draw on a busy machine, and a quit waits for
// the frame being drawn).
inline constexpr QSize largestPreview{2560, 1440};

// The size the preview composes `canvas` at: fitted within largestPreview with the long
// sides matched, proportions kept, never scaled up.
QSizeF previewSize(QSizeF canvas);

// The preview (no cuts, no export options: the whole recording at previewSize() of the
// canvas, 30 frames per second) or the export (cuts applied: the kept sections back to back,
// at the export size and frame rate). Without `preview` and export options the canvas is
// composed at its own size. The track files are looked up by name in `folder` and read
// through `probe`, off the main thread. Fails with a KelvError sentence; a cancelled task
// ends with TaskCancelled.
Task<VideoCompositionResult> compose(MediaProbe& probe, CaptureProject project, QString folder, bool applyCuts = false,
                                     std::optional<VideoExportOptions> exportOptions = std::nullopt,
                                     bool preview = false);

// The same on the calling thread; throws TaskCancelled when `stop` is requested between
// two probes.
VideoCompositionResult composeNow(MediaProbe& probe, const CaptureProject& project, const QString& folder,
                                  bool applyCuts, const std::optional<VideoExportOptions>& exportOptions,
                                  bool preview = false, std::stop_token stop = {});

// What the preview player plays of a result.
PlayerItem playerItem(const VideoCompositionResult& result);

// The clicks with from ≤ time < to, in the order of the list.
QList<RecordedClick> clicks(const QList<RecordedClick>& clicks, double from, double to);

// Seconds as a count of 1/60000 s, the nearest one; saturates far outside any recording.
qint64 ticks(double seconds);

} // namespace VideoComposer
