#pragma once

#include "model/capture_project.h"
#include "model/walkthrough_cue.h"

#include <QList>
#include <QUuid>

#include <optional>

// The edits the walkthrough panel makes to a recording's walkthrough cues: text notes (click
// off) and authored click highlights (click on). Cues are matched by id; an edit that cannot
// apply changes nothing.
namespace WalkthroughEditing {

// A new note lasts this long; a new click highlight as long as one click's effect.
inline constexpr double noteLength = 3;
// Start and end of a cue edited through its row stay at least this far apart.
inline constexpr double shortestCue = 0.1;
// Characters as the user sees them.
inline constexpr qsizetype textLimit = 160;

// The cues of one kind, in the order of the list, each id once.
QList<WalkthroughCue> listed(const VideoEdits& edits, bool clicks);

// Whether a cue can start at the playhead: only before the trim end.
bool canAdd(const VideoEdits& edits, double time);

// Appends a cue of the kind at the playhead (at the trim start when the playhead lies before
// it), ending after its length or at the trim end, named "Step " and the number of notes plus
// one. Nothing at or past the trim end, where it would end before it begins.
std::optional<WalkthroughCue> add(CaptureProject& project, double time, bool clicks);

// Removes every cue with this id, keeping the others in order.
void remove(CaptureProject& project, const QUuid& id);

// The listed cue with the id of `captured`, or `captured` when none is listed.
WalkthroughCue read(const CaptureProject& project, const WalkthroughCue& captured);

// Stores `value` over the listed cue with the id of `captured`, its times held within the
// recording and at least shortestCue apart (a click highlight ends one effect after its
// start), a time that is no finite number replaced by the captured one, its text cut to
// textLimit characters. False, and nothing changed, when no such cue is listed.
bool write(CaptureProject& project, const WalkthroughCue& captured, const WalkthroughCue& value, bool clicks);

} // namespace WalkthroughEditing
