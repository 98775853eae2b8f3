#pragma once

#include "model/timeline.h"
#include "model/video_caption.h"

#include <QList>
#include <QString>

#include <optional>

// Pure functions over a recording's captions. Each works on the normalised list, whatever
// list it is given.
namespace CaptionTimeline {

// The captions that count (finite, start >= 0, start < end, text not blank), unchanged,
// ordered by start; equal starts keep their order.
QList<VideoCaption> normalized(const QList<VideoCaption>& captions);

// The earliest-starting caption with start <= t < end.
std::optional<VideoCaption> caption(const QList<VideoCaption>& captions, double t);

// The captions on the edited time axis that plays the segments back to back: each caption
// is cut into one piece (with a fresh id) per segment it overlaps. Segments that are not
// finite or not ascending are skipped. Ordered by segment, then by start.
QList<VideoCaption> remap(const QList<VideoCaption>& captions, const QList<KeptSegment>& segments);

// The SubRip text of the captions; empty when none counts.
QString srtDocument(const QList<VideoCaption>& captions);

// "hh:mm:ss,mmm", clamped to 0…359999 s; NaN gives zero.
QString srtTimestamp(double seconds);

} // namespace CaptionTimeline
