#pragma once

#include "capture/scroll_stitcher_image.h"

#include <QByteArray>
#include <QList>

#include <optional>

class QImage;

// Finds how far the content moved between two frames of a scrolling capture and appends the
// rows that are new. Pure functions; the caller keeps the stitched image and the last frame.
namespace ScrollStitcher {

// Grey levels of a frame at the columns the score looks at, every row, row 0 at the top.
struct GreyFrame {
    int width = 0; // of the frame
    int height = 0;
    QList<int> columns; // the sampled columns, left to right
    QByteArray grey;    // height rows of columns.size() bytes
};
GreyFrame greyFrame(const QImage& frame);

// Mean absolute grey difference between the bottom `overlap` rows of `previous` and the top
// `overlap` rows of `next`, on a grid of at most 99 rows and the columns of greyFrame.
// The outer tenth of the width on each side is never looked at.
double score(const GreyFrame& previous, const GreyFrame& next, int overlap);

// How the overlap search walks a frame `height` rows high.
struct SearchPlan {
    int step = 1;
    int smallestOverlap = 8;
    int limit = 0; // exclusive
};
SearchPlan searchPlan(int height);

// The overlap of the two frames and its score.
struct Overlap {
    int rows = 0;
    double score = 0;
};
Overlap findOverlap(const GreyFrame& previous, const GreyFrame& next);

// Every row of a frame as the join sees it: the pixels between the outer tenths, as a
// digest, and whether they are all alike (a blank band tells nothing about where it lies).
struct RowPrint {
    quint64 digest = 0;
    bool plain = true;

    bool operator==(const RowPrint&) const = default;
};
QList<RowPrint> rowPrints(const QImage& frame);

// Where `next` joins `previous`: the overlap in rows, and how many of them, at the bottom,
// lie on the previous frame's edge and are taken from the next frame.
struct Join {
    int rows = 0;
    int replaced = 0;

    bool operator==(const Join&) const = default;
};

// The join of `next` to `previous`, from every overlap of one row up to the whole frame. The
// previous frame's edge, its bottom rows that are blank or alike in both frames (the room an
// editor leaves for a line it cannot show whole, a status line), need not show the page and
// is left out of the comparison; so are the top rows alike in both frames at the same place
// (a window's border, a header that stays put). An overlap counts when at least a few of its
// other rows with content agree exactly; the join is the overlap with the fewest disagreeing
// rows, and none when another counting overlap does as well (repeated content) or nothing
// counts (scrolled past the frame).
std::optional<Join> findJoin(const QList<RowPrint>& previous, const QList<RowPrint>& next);

inline constexpr int maximumHeight = 40000;

// `current` with the rows of `next` that lie below `previous`, and with those of the
// previous frame's edge as `next` shows them. Throws KelvError when the frames cannot be
// stitched; `current` stays as it was.
StitchedImage stitch(const StitchedImage& current, const QImage& previous, const QImage& next);

} // namespace ScrollStitcher
