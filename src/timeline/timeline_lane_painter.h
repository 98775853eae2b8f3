#pragma once

#include "timeline/timeline_geometry.h"
#include "timeline/timeline_lanes.h"

#include <QFont>
#include <QPalette>
#include <QRectF>

class QPainter;

// What painting the lanes reads besides the lane itself.
struct LanePaintContext {
    const CaptureProject& project;
    const TimelineMedia& media;
    double duration = 0; // D
    double width = 0;    // W
    QRectF exposed;      // the part to paint, in content coordinates
    QPalette palette;
    QFont font;          // the view's font, which the captions are sized from
};

// Paints one lane of the timeline into its rectangle (content coordinates): its ground, and
// its thumbnails, bars or blocks with their labels. Only what meets the exposed part is drawn.
namespace TimelineLanePainter {

void paint(QPainter& painter, const LanePlace& place, const QRectF& rect, const QList<MarkerBlock>& blocks,
           const LanePaintContext& context);

} // namespace TimelineLanePainter
