#pragma once

#include "platform/text_recognizer.h"

#include <QList>
#include <QSize>

// How a picture is cut into horizontal bands for the engines, and how their lines come back
// together. Bands overlap, so a line cut by one band's edge lies whole in its neighbour; each
// line is kept only by the band whose own stretch holds the line's centre.
struct TileBand {
    int top = 0; // rows [top, bottom) of the picture go to the engine
    int bottom = 0;
    int ownTop = 0; // lines whose centre lies in [ownTop, ownBottom) belong to this band
    int ownBottom = 0;

    bool operator==(const TileBand&) const = default;
};

namespace TesseractTiles {

// Bands of at most `bandRows` rows (at least one band), `overlap` rows shared by neighbours.
QList<TileBand> bands(int height, int bandRows, int overlap);

// The band's lines, read from the band scaled by `scale`, in the picture's own pixels; lines
// outside the band's own stretch are left out.
QList<RecognizedLine> linesInPicture(const QList<RecognizedLine>& bandLines, const TileBand& band, double scale,
                                     QSize picture);

} // namespace TesseractTiles
