#pragma once

#include "model/capture_project.h"
#include "model/zoom_marker.h"

#include <QList>
#include <QUuid>

#include <optional>

// The edits the zoom panel makes to a recording's zoom markers. Markers are matched by id; an
// edit that cannot apply changes nothing.
namespace ZoomMarkerEditing {

// A new marker lasts this long.
inline constexpr double markerLength = 3;
// Start and end of a marker edited through its row stay at least this far apart.
inline constexpr double shortestMarker = 0.1;

// The markers in the order of the list, each id once.
QList<ZoomMarker> listed(const VideoEdits& edits);

// Whether a marker can start at the playhead: only before the trim end.
bool canAdd(const VideoEdits& edits, double time);

// Appends a marker at the playhead (at the trim start when the playhead lies before it),
// ending after markerLength or at the trim end. Nothing at or past the trim end.
std::optional<ZoomMarker> add(CaptureProject& project, double time);

// Removes every marker with this id, keeping the others in order.
void remove(CaptureProject& project, const QUuid& id);

// One field of the listed marker with the id of `captured`, or of `captured` when none is listed.
double read(const CaptureProject& project, const ZoomMarker& captured, double ZoomMarker::*field);

// Sets one field of the listed marker with the id of `captured`, then holds its times within
// the recording and at least shortestMarker apart, whichever field was set. False, and
// nothing changed, for a value that is no finite number or when no such marker is listed.
bool write(CaptureProject& project, const ZoomMarker& captured, double ZoomMarker::*field, double value);

} // namespace ZoomMarkerEditing
