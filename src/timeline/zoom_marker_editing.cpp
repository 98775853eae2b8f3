#include "timeline/zoom_marker_editing.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace ZoomMarkerEditing {

QList<ZoomMarker> listed(const VideoEdits& edits)
{
    QList<ZoomMarker> markers;
    QSet<QUuid> seen;
    for (const ZoomMarker& marker : edits.zoomMarkers.value_or(QList<ZoomMarker>())) {
        if (seen.contains(marker.id))
            continue;
        seen.insert(marker.id);
        markers.append(marker);
    }
    return markers;
}

bool canAdd(const VideoEdits& edits, double time)
{
    return time < edits.end;
}

std::optional<ZoomMarker> add(CaptureProject& project, double time)
{
    VideoEdits& edits = project.edits;
    if (!canAdd(edits, time))
        return std::nullopt;
    const double start = edits.start <= time ? time : edits.start;
    const ZoomMarker marker(start, std::min(start + markerLength, edits.end));
    QList<ZoomMarker> markers = edits.zoomMarkers.value_or(QList<ZoomMarker>());
    markers.append(marker);
    edits.zoomMarkers = markers;
    return marker;
}

void remove(CaptureProject& project, const QUuid& id)
{
    if (!project.edits.zoomMarkers)
        return;
    project.edits.zoomMarkers->removeIf([&id](const ZoomMarker& marker) { return marker.id == id; });
}

double read(const CaptureProject& project, const ZoomMarker& captured, double ZoomMarker::*field)
{
    for (const ZoomMarker& marker : project.edits.zoomMarkers.value_or(QList<ZoomMarker>()))
        if (marker.id == captured.id)
            return marker.*field;
    return captured.*field;
}

bool write(CaptureProject& project, const ZoomMarker& captured, double ZoomMarker::*field, double value)
{
    if (!std::isfinite(value) || !project.edits.zoomMarkers)
        return false;
    QList<ZoomMarker>& markers = *project.edits.zoomMarkers;
    const auto at = std::find_if(markers.begin(), markers.end(), [&](const ZoomMarker& m) { return m.id == captured.id; });
    if (at == markers.end())
        return false;
    ZoomMarker marker = *at;
    marker.*field = value;
    const double duration = project.duration;
    // Held between 0 and a tenth of a second before the end of the recording, not of the trim.
    marker.start = std::min(std::max(0.0, duration - shortestMarker), std::max(0.0, marker.start));
    marker.end = std::min(duration, std::max(marker.end, marker.start + shortestMarker));
    *at = marker;
    return true;
}

} // namespace ZoomMarkerEditing
