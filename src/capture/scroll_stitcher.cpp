#include "capture/scroll_stitcher.h"

#include "model/kelv_error.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ScrollStitcher {

namespace {

const char* const changedSizeMessage = "The capture area changed size. Finish this screenshot and start another.";
const char* const sameFrameMessage =
    "This looks like the same frame. Scroll down, leaving some overlap, then add it again.";
const char* const alignmentMessage =
    "Could not align these frames reliably. Scroll back slightly so more of the previous frame is "
    "visible. Sticky headers or animation can prevent stitching.";
const char* const heightLimitMessage =
    "This screenshot has reached the 40,000-pixel height limit. Finish it and start another.";
const char* const cropMessage = "The next frame could not be cropped.";

// A score at or above this means the frames do not line up.
constexpr double worstAcceptedScore = 15.0;
// Below this the two frames are taken to be the same picture.
constexpr double sameFrameScore = 1.0;
constexpr int smallestOverlap = 8;

QList<int> sampledColumns(int width)
{
    QList<int> columns;
    const int step = width < 75 ? 1 : width / 75;
    for (int c = width / 10; c < (9 * width) / 10; c += step)
        columns.append(c);
    return columns;
}

// The bottom `rows` rows of `frame`. When they are most of the frame they are shared with
// it rather than copied, which saves writing them into fresh memory; a thin strip is
// copied, so a page of many small steps does not hold on to whole frames.
QImage bottomRows(const QImage& frame, int rows)
{
    const int top = frame.height() - rows;
    if (2 * rows < frame.height())
        return frame.copy(0, top, frame.width(), rows);
    auto* pixels = new QImage(frame); // keeps the shared rows alive as long as the strip
    QImage strip(
        pixels->constScanLine(top), pixels->width(), rows, pixels->bytesPerLine(), pixels->format(),
        [](void* kept) { delete static_cast<QImage*>(kept); }, pixels);
    if (strip.isNull())
        delete pixels;
    return strip;
}

} // namespace

GreyFrame greyFrame(const QImage& frame)
{
    GreyFrame grey;
    grey.width = frame.width();
    grey.height = frame.height();
    grey.columns = sampledColumns(grey.width);
    const qsizetype rowBytes = grey.columns.size();
    grey.grey = QByteArray(rowBytes * grey.height, '\0');
    if (frame.isNull() || rowBytes == 0)
        return grey;

    // Premultiplied colour is what a frame looks like drawn over black, which is where a
    // transparent pixel ends up in an opaque grey copy.
    const QImage pixels = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32_Premultiplied
                              ? frame
                              : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return grey;
    auto* out = reinterpret_cast<uchar*>(grey.grey.data());
    for (int y = 0; y < grey.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int c : grey.columns)
            *out++ = uchar(qGray(line[c]));
    }
    return grey;
}

double score(const GreyFrame& previous, const GreyFrame& next, int overlap)
{
    if (overlap <= 0)
        return 0;
    const int height = std::min(previous.height, next.height);
    const int k = std::min(overlap, height);
    const qsizetype columns = std::min(previous.columns.size(), next.columns.size());
    const int rowStep = k < 50 ? 1 : k / 50;
    const auto* a = reinterpret_cast<const uchar*>(previous.grey.constData());
    const auto* b = reinterpret_cast<const uchar*>(next.grey.constData());
    const qsizetype aStride = previous.columns.size();
    const qsizetype bStride = next.columns.size();

    long long sum = 0;
    long long samples = 0;
    for (int r = 0; r < k; r += rowStep) {
        const uchar* below = a + qsizetype(previous.height - k + r) * aStride;
        const uchar* above = b + qsizetype(r) * bStride;
        for (qsizetype c = 0; c < columns; ++c)
            sum += std::abs(int(below[c]) - int(above[c]));
        samples += columns;
    }
    return double(sum) / double(samples < 2 ? 1 : samples);
}

SearchPlan searchPlan(int height)
{
    SearchPlan plan;
    plan.step = height < 150 ? 1 : height / 150;
    plan.smallestOverlap = height < 65 ? smallestOverlap : height / 8;
    plan.limit = height - height / 12;
    return plan;
}

Overlap findOverlap(const GreyFrame& previous, const GreyFrame& next)
{
    const int h = next.height;
    const SearchPlan plan = searchPlan(h);
    Overlap best{h / 2, std::numeric_limits<double>::infinity()};
    auto consider = [&](int k) {
        const double s = score(previous, next, k);
        // Strictly lower only: of equal scores the smaller overlap, met first, stays.
        if (s < best.score)
            best = {k, s};
    };
    if (plan.smallestOverlap < plan.limit) {
        for (int k = plan.smallestOverlap; k < plan.limit; k += plan.step)
            consider(k);
    }
    const int lo = std::max(smallestOverlap, best.rows - plan.step);
    const int hi = std::min(best.rows + plan.step, h - 1);
    for (int k = lo; k <= hi; ++k)
        consider(k);
    return best;
}

StitchedImage stitch(const StitchedImage& current, const QImage& previous, const QImage& next)
{
    if (previous.size() != next.size())
        throw KelvError(changedSizeMessage);
    const GreyFrame previousGrey = greyFrame(previous);
    const GreyFrame nextGrey = greyFrame(next);
    const int h = next.height();
    if (score(previousGrey, nextGrey, h) < sameFrameScore)
        throw KelvError(sameFrameMessage);
    if (h <= smallestOverlap)
        throw KelvError(alignmentMessage);

    const Overlap overlap = findOverlap(previousGrey, nextGrey);
    if (overlap.score >= worstAcceptedScore)
        throw KelvError(alignmentMessage);

    const int newRows = h - overlap.rows;
    if (qint64(current.height()) + newRows > maximumHeight)
        throw KelvError(heightLimitMessage);
    const QImage rows = bottomRows(next, newRows);
    if (rows.isNull())
        throw KelvError(cropMessage);
    return current.appended(rows);
}

} // namespace ScrollStitcher
