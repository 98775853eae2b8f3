#pragma once

#include "model/capture_project.h"
#include "platform/task.h"

class Library;
class TrackSalvager;

// Turns a recording that stopped before it was finished into a normal recording: the
// playable part of each track is copied into a new file of the package, and a project
// pointing at those files is saved as the package's project. The original track files and
// the checkpoint are never changed, moved or removed.
namespace RecordingRecovery {

// A track must play longer than this to be kept.
inline constexpr double shortestTrack = 0.05;

inline const QString noScreenMessage =
    QStringLiteral("No playable screen fragments were found. The original files remain untouched. "
                   "Use Show files to inspect or back them up.");

// When the screen could not be copied and the disk lacks the room its copy needs; `%1` is
// the room needed, in megabytes.
inline const QString noSpaceMessage =
    QStringLiteral("There is not enough free space on the disk to recover this recording: it needs about %1 MB. "
                   "Free some space and try again. The original files remain untouched.");

// Copies the tracks one after another on a worker thread and resumes on the main thread,
// where it saves the result and takes the recording off `Library::interrupted()`. Throws
// KelvError: the no-space or no-screen message, or the save's own error. `library` and `salvager` must
// outlive the task; one salvage at a time.
Task<CaptureProject> recover(CaptureProject interrupted, Library& library, TrackSalvager& salvager);

} // namespace RecordingRecovery
