#pragma once

#include "platform/text_recognizer.h"

#include <QList>
#include <QSize>

#include <optional>

class QImage;

// How a picture is cut into horizontal bands for the engines, and how their lines come back
// together. Where a row crossed by no text lies near the place to cut, neighbouring bands meet
// there and share nothing; elsewhere they overlap, so a line cut by one band's edge lies whole
// in its neighbour. Each line is kept only by the band whose own stretch holds the line's centre.
struct TileBand {
    int top = 0; // rows [top, bottom) of the picture go to the engine
    int bottom = 0;
    int ownTop = 0; // lines whose centre lies in [ownTop, ownBottom) belong to this band
    int ownBottom = 0;

    bool operator==(const TileBand&) const = default;
};

namespace TesseractTiles {

// How many bands a picture `height` rows tall is read in: each about `bandRows` rows. No more:
// the engine's layout finds columns and lines less well in lower bands.
int bandCount(int height, int bandRows);
// Band `index` of `count` of `picture`. Neighbours meet in a run of rows free of text within
// `overlap` / 2 rows of their even meeting place, free of lines up to `overlap` / 2 rows
// tall, and share just that run; where there is none they share `overlap` rows. A band is at most `overlap` rows longer than
// an even share. Bands of the same picture, count and overlap meet exactly.
TileBand band(const QImage& picture, int index, int count, int overlap);
// Rows [top, bottom) of `picture` in 8-bit grey, on white where it is transparent.
QImage grey(const QImage& picture, int top, int bottom);

// Rows [top, bottom) of a picture.
struct Rows {
    int top = 0;
    int bottom = 0;
    bool operator==(const Rows&) const = default;
};
// The tallest run of rows of the 8-bit grey `grey` within [first, last] that no text crosses,
// the one whose middle is nearest to `aim` among equals; nothing when there is no run of
// three. A row counts when every sharp step from one pixel to the next along it belongs to an
// edge that runs straight up and down through `tallestLine` rows above and below (a panel's
// side, a separator), which no glyph of a line at most that tall does.
std::optional<Rows> quietRows(const QImage& grey, int first, int last, int aim, int tallestLine);

// The band's lines, read from the band scaled by `scale`, in the picture's own pixels; lines
// outside the band's own stretch are left out.
QList<RecognizedLine> linesInPicture(const QList<RecognizedLine>& bandLines, const TileBand& band, double scale,
                                     QSize picture);

} // namespace TesseractTiles
