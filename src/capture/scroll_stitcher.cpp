#include "capture/scroll_stitcher.h"

#include "model/kelv_error.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
const char* const noJoinMessage =
    "Kelvoran could not find where this frame joins the page. Scroll back a little and add it again.";

// A score at or above this means the frames do not line up.
constexpr double worstAcceptedScore = 15.0;
// Below this the two frames are taken to be the same picture.
constexpr double sameFrameScore = 1.0;
constexpr int smallestOverlap = 8;
// Rows with content that must agree before an overlap counts: one or two rows of text look
// alike too often to say where a frame lies.
constexpr int leastAgreeingRows = 4;
// A join may disagree in at most one row for this many that agree (a sticky header, a
// blinking caret); beyond that the frames do not show the same page.
constexpr int agreeingPerDisagreeing = 4;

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

// The frame with 32-bit pixels, as the grey copy and the row prints read it.
QImage pixels32(const QImage& frame)
{
    // Premultiplied colour is what a frame looks like drawn over black, which is where a
    // transparent pixel ends up in an opaque grey copy.
    return frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32_Premultiplied
               ? frame
               : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

quint64 mixed(quint64 value)
{
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    return value ^ (value >> 33);
}

} // namespace

QList<RowPrint> rowPrints(const QImage& frame)
{
    QList<RowPrint> prints(frame.height());
    const int left = frame.width() / 10;
    const int right = (9 * frame.width()) / 10;
    if (frame.isNull() || right <= left)
        return prints;
    const QImage pixels = pixels32(frame);
    if (pixels.isNull())
        return prints;
    // The unused byte of an opaque pixel is not part of its colour.
    const quint32 opaque = pixels.format() == QImage::Format_RGB32 ? 0xff000000u : 0u;
    const int count = right - left;
    const int pairs = count / 2;
    constexpr quint64 k = 0x9e3779b97f4a7c15ULL;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(pixels.constScanLine(y)) + left;
        const quint32 first = line[0] | opaque;
        const quint64 firstPair = (quint64(first) << 32) | first;
        const quint64 opaquePair = (quint64(opaque) << 32) | opaque;
        // Four independent lanes keep the multiplications from waiting on one another; each
        // step is a bijection of its lane, so rows that differ in one pixel never collide.
        quint64 lanes[4] = {1, 2, 3, 4};
        quint64 differs = 0;
        int i = 0;
        for (; i + 4 <= pairs; i += 4) {
            for (int lane = 0; lane < 4; ++lane) {
                quint64 pair;
                std::memcpy(&pair, line + 2 * (i + lane), sizeof pair);
                pair |= opaquePair;
                differs |= pair ^ firstPair;
                lanes[lane] = (lanes[lane] ^ pair) * k;
            }
        }
        for (int p = 2 * i; p < count; ++p) {
            const quint32 pixel = line[p] | opaque;
            differs |= pixel ^ first;
            lanes[0] = (lanes[0] ^ pixel) * k;
        }
        prints[y].digest = mixed(lanes[0]) ^ mixed(lanes[1] + k) ^ mixed(lanes[2] + 2 * k) ^ mixed(lanes[3] + 3 * k);
        prints[y].plain = differs == 0;
    }
    return prints;
}

std::optional<int> findJoin(const QList<RowPrint>& previous, const QList<RowPrint>& next)
{
    const int h = int(std::min(previous.size(), next.size()));
    const qsizetype previousTop = previous.size() - h;
    int bestRows = 0;
    int bestAgreeing = 0;
    int bestDisagreeing = std::numeric_limits<int>::max();
    int rivals = 0;
    // Large overlaps first: the right one is usually large, and once it is found every other
    // overlap stops at the first row that disagrees more than it does.
    for (int k = h - 1; k >= 1; --k) {
        const RowPrint* below = previous.constData() + previousTop + (h - k);
        const RowPrint* above = next.constData();
        int agreeing = 0;
        int disagreeing = 0;
        for (int r = 0; r < k && disagreeing <= bestDisagreeing; ++r) {
            if (below[r] != above[r])
                ++disagreeing;
            else if (!below[r].plain)
                ++agreeing;
        }
        if (agreeing < leastAgreeingRows || disagreeing > bestDisagreeing)
            continue;
        if (disagreeing < bestDisagreeing) {
            bestRows = k;
            bestAgreeing = agreeing;
            bestDisagreeing = disagreeing;
            rivals = 0;
        } else {
            ++rivals;
        }
    }
    if (bestRows == 0 || rivals > 0 || bestDisagreeing * agreeingPerDisagreeing > bestAgreeing)
        return std::nullopt;
    return bestRows;
}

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

    const QImage pixels = pixels32(frame);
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

    // The join must be the only place where the frames agree: a join on repeated content or
    // on a blank band would drop the rows between silently.
    const std::optional<int> join = findJoin(rowPrints(previous), rowPrints(next));
    if (!join) {
        // Frames that line up nowhere keep their own message.
        if (findOverlap(previousGrey, nextGrey).score >= worstAcceptedScore)
            throw KelvError(alignmentMessage);
        throw KelvError(noJoinMessage);
    }
    if (score(previousGrey, nextGrey, *join) >= worstAcceptedScore)
        throw KelvError(alignmentMessage);

    const int newRows = h - *join;
    if (qint64(current.height()) + newRows > maximumHeight)
        throw KelvError(heightLimitMessage);
    const QImage rows = bottomRows(next, newRows);
    if (rows.isNull())
        throw KelvError(cropMessage);
    return current.appended(rows);
}

} // namespace ScrollStitcher
