#include "video/composition.h"

#include <algorithm>

CompositionTimeRange CompositionTrack::timeRange() const
{
    if (edits.isEmpty())
        return {};
    return {edits.first().outputStart, edits.last().outputEnd() - edits.first().outputStart};
}

std::optional<TrackEdit> CompositionTrack::editAt(qint64 t) const
{
    const auto after = std::upper_bound(edits.begin(), edits.end(), t,
                                        [](qint64 time, const TrackEdit& edit) { return time < edit.outputStart; });
    if (after == edits.begin())
        return std::nullopt;
    const TrackEdit& edit = *std::prev(after);
    if (t >= edit.outputEnd())
        return std::nullopt;
    return edit;
}

qint32 Composition::addTrack(MediaType type, qint32 preferredID)
{
    qint32 id = preferredID > 0 && !track(preferredID) ? preferredID : 0;
    if (id == 0) {
        id = 1;
        for (const CompositionTrack& t : tracks)
            id = std::max(id, t.id + 1);
    }
    tracks.append({id, type, {}});
    return id;
}

const CompositionTrack* Composition::track(qint32 id) const
{
    for (const CompositionTrack& t : tracks)
        if (t.id == id)
            return &t;
    return nullptr;
}

void Composition::insert(qint32 id, const QString& file, qint64 sourceStart, qint64 length, qint64 at)
{
    if (length <= 0)
        return;
    for (CompositionTrack& t : tracks) {
        if (t.id != id)
            continue;
        const TrackEdit edit{file, sourceStart, at, length};
        const auto place = std::upper_bound(t.edits.begin(), t.edits.end(), edit, [](const TrackEdit& a, const TrackEdit& b) {
            return a.outputStart < b.outputStart;
        });
        t.edits.insert(place, edit);
        return;
    }
}

void Composition::insert(qint32 id, const CompositionTrack& from, CompositionTimeRange range, qint64 at)
{
    for (const TrackEdit& edit : from.edits) {
        const qint64 start = std::max(edit.outputStart, range.start);
        const qint64 end = std::min(edit.outputEnd(), range.end());
        if (end > start)
            insert(id, edit.file, edit.sourceStart + (start - edit.outputStart), end - start, at + (start - range.start));
    }
}

qint64 Composition::duration() const
{
    qint64 end = 0;
    for (const CompositionTrack& t : tracks)
        if (!t.edits.isEmpty())
            end = std::max(end, t.edits.last().outputEnd());
    return end;
}
