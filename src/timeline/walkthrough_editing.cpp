#include "timeline/walkthrough_editing.h"

#include "model/click_timeline.h"
#include "model/text_characters.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace WalkthroughEditing {

QList<WalkthroughCue> listed(const VideoEdits& edits, bool clicks)
{
    QList<WalkthroughCue> cues;
    QSet<QUuid> seen;
    for (const WalkthroughCue& cue : edits.walkthrough.value_or(QList<WalkthroughCue>())) {
        if (cue.click != clicks || seen.contains(cue.id))
            continue;
        seen.insert(cue.id);
        cues.append(cue);
    }
    return cues;
}

bool canAdd(const VideoEdits& edits, double time)
{
    return time < edits.end;
}

std::optional<WalkthroughCue> add(CaptureProject& project, double time, bool clicks)
{
    VideoEdits& edits = project.edits;
    if (!canAdd(edits, time))
        return std::nullopt;
    QList<WalkthroughCue> cues = edits.walkthrough.value_or(QList<WalkthroughCue>());
    const auto notes = std::count_if(cues.cbegin(), cues.cend(), [](const WalkthroughCue& c) { return !c.click; });
    const double start = edits.start <= time ? time : edits.start;
    const double length = clicks ? ClickTimeline::effectDuration : noteLength;
    const double end = std::min(start + length, edits.end);
    const WalkthroughCue cue(start, end, QStringLiteral("Step %1").arg(notes + 1), clicks);
    cues.append(cue);
    edits.walkthrough = cues;
    return cue;
}

void remove(CaptureProject& project, const QUuid& id)
{
    if (!project.edits.walkthrough)
        return;
    project.edits.walkthrough->removeIf([&id](const WalkthroughCue& cue) { return cue.id == id; });
}

WalkthroughCue read(const CaptureProject& project, const WalkthroughCue& captured)
{
    for (const WalkthroughCue& cue : project.edits.walkthrough.value_or(QList<WalkthroughCue>()))
        if (cue.id == captured.id)
            return cue;
    return captured;
}

bool write(CaptureProject& project, const WalkthroughCue& captured, const WalkthroughCue& value, bool clicks)
{
    if (!project.edits.walkthrough)
        return false;
    QList<WalkthroughCue>& cues = *project.edits.walkthrough;
    const auto at = std::find_if(cues.begin(), cues.end(), [&](const WalkthroughCue& c) { return c.id == captured.id; });
    if (at == cues.end())
        return false;
    const double duration = project.duration;
    const double s = std::isfinite(value.start) ? value.start : captured.start;
    // Held between 0 and a tenth of a second before the end of the recording, not of the trim.
    const double start = std::min(std::max(0.0, duration - shortestCue), std::max(0.0, s));
    double e = clicks ? start + ClickTimeline::effectDuration : value.end;
    if (!std::isfinite(e))
        e = captured.end;
    const double end = std::min(duration, std::max(e, start + shortestCue));
    WalkthroughCue stored = value;
    stored.id = at->id;
    stored.start = start;
    stored.end = end;
    stored.text = TextCharacters::leading(value.text, textLimit);
    *at = stored;
    return true;
}

} // namespace WalkthroughEditing
