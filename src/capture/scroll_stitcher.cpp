#include "capture/scroll_stitcher.h"

#include "model/kelv_error.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    else
        strip.setColorTable(pixels->colorTable()); // a frame of indexed colours keeps its colours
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

// One row's print. Every 16 bytes are mixed with a key of their own place, so the same
// pixels in another order make another digest; two different rows share one by chance only.
RowPrint rowPrint(const quint32* line, int count, quint32 opaque)
{
    constexpr quint64 keyStep = 0x9e3779b97f4a7c15ULL;
    const quint32 first = line[0] | opaque;
    quint64 sums[4] = {0, 0, 0, 0};
    int i = 0;
#if defined(__SSE2__)
    const __m128i opaqueMask = _mm_set1_epi32(int(opaque));
    const __m128i firstPixels = _mm_set1_epi32(int(first));
    const __m128i step = _mm_set1_epi64x(qint64(keyStep * 2));
    __m128i key0 = _mm_set_epi64x(qint64(keyStep * 2), qint64(keyStep));
    __m128i key1 = _mm_add_epi64(key0, _mm_set1_epi64x(qint64(keyStep)));
    __m128i sum0 = _mm_setzero_si128();
    __m128i sum1 = _mm_setzero_si128();
    __m128i alike = _mm_set1_epi32(-1);
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i)), opaqueMask);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i + 4)), opaqueMask);
        alike = _mm_and_si128(alike, _mm_and_si128(_mm_cmpeq_epi32(a, firstPixels), _mm_cmpeq_epi32(b, firstPixels)));
        const __m128i ka = _mm_xor_si128(a, key0);
        const __m128i kb = _mm_xor_si128(b, key1);
        sum0 = _mm_add_epi64(sum0, _mm_add_epi64(_mm_mul_epu32(ka, _mm_srli_epi64(ka, 32)), _mm_shuffle_epi32(a, 0x4e)));
        sum1 = _mm_add_epi64(sum1, _mm_add_epi64(_mm_mul_epu32(kb, _mm_srli_epi64(kb, 32)), _mm_shuffle_epi32(b, 0x4e)));
        key0 = _mm_add_epi64(key0, step);
        key1 = _mm_add_epi64(key1, step);
    }
    alignas(16) quint64 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum0);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 2), sum1);
    for (int lane = 0; lane < 4; ++lane)
        sums[lane] = lanes[lane];
    bool plain = _mm_movemask_epi8(alike) == 0xffff;
#else
    bool plain = true;
#endif
    // The rest, and every pixel where there is no SSE2, one pair at a time.
    quint64 key = keyStep * quint64(i / 2 + 1);
    for (; i < count; i += 2) {
        const quint64 a = line[i] | opaque;
        const quint64 b = i + 1 < count ? quint64(line[i + 1] | opaque) : quint64(first);
        plain = plain && a == first && b == first;
        const quint64 pair = (b << 32) | a;
        const quint64 keyed = pair ^ key;
        sums[(i / 2) % 4] += (keyed & 0xffffffffu) * (keyed >> 32) + ((a << 32) | b);
        key += keyStep;
    }
    RowPrint print;
    print.digest = mixed(sums[0]) ^ mixed(sums[1] + keyStep) ^ mixed(sums[2] + 2 * keyStep) ^ mixed(sums[3] + 3 * keyStep);
    print.plain = plain;
    return print;
}

// The grey copy and the row prints of a frame, either or both, in one pass over its rows:
// the pixels are read from memory once.
void lookAt(const QImage& frame, GreyFrame* grey, QList<RowPrint>* prints)
{
    const int height = frame.height();
    if (grey) {
        grey->width = frame.width();
        grey->height = height;
        grey->columns = sampledColumns(grey->width);
        grey->grey = QByteArray(grey->columns.size() * height, '\0');
    }
    if (prints)
        *prints = QList<RowPrint>(height);
    const int left = frame.width() / 10;
    const int right = (9 * frame.width()) / 10;
    if (frame.isNull() || right <= left)
        return;
    const QImage pixels = pixels32(frame);
    if (pixels.isNull())
        return;
    // The unused byte of an opaque pixel is not part of its colour.
    const quint32 opaque = pixels.format() == QImage::Format_RGB32 ? 0xff000000u : 0u;
    uchar* out = grey ? reinterpret_cast<uchar*>(grey->grey.data()) : nullptr;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        if (prints)
            (*prints)[y] = rowPrint(line + left, right - left, opaque);
        if (grey) {
            for (int c : std::as_const(grey->columns))
                *out++ = uchar(qGray(line[c]));
        }
    }
}

} // namespace

GreyFrame greyFrame(const QImage& frame)
{
    GreyFrame grey;
    lookAt(frame, &grey, nullptr);
    return grey;
}

QList<RowPrint> rowPrints(const QImage& frame)
{
    QList<RowPrint> prints;
    lookAt(frame, nullptr, &prints);
    return prints;
}

std::optional<Join> findJoin(const QList<RowPrint>& previous, const QList<RowPrint>& next)
{
    const int h = int(std::min(previous.size(), next.size()));
    if (h < 2)
        return std::nullopt;
    const RowPrint* before = previous.constData() + (previous.size() - h);
    const RowPrint* after = next.constData() + (next.size() - h);
    // The previous frame's edge: what it shows there need not be the page.
    int edge = 0;
    while (edge < h && (before[h - 1 - edge].plain || before[h - 1 - edge] == after[h - 1 - edge]))
        ++edge;
    after = next.constData();
    // The frames' top rows alike in both at the same place: a window's border or a header that
    // stays where it is while the page scrolls under it. They do not show where the frame joins.
    int fixed = 0;
    if (previous.size() == next.size()) {
        while (fixed < h && before[fixed] == after[fixed])
            ++fixed;
    }

    Join best;
    int bestDisagreeing = std::numeric_limits<int>::max();
    int rivals = 0;
    std::vector<bool> tried(size_t(h), false);
    auto consider = [&](int k) {
        tried[size_t(k)] = true;
        // More disagreeing rows than this and the overlap can neither join nor tie the best.
        const int bound = std::min(bestDisagreeing, k / agreeingPerDisagreeing);
        const RowPrint* below = before + (h - k);
        // Only the rows above the edge tell where the frame joins; the edge is replaced.
        const int replaced = std::min(edge, k);
        int agreeing = 0;
        int disagreeing = 0;
        for (int r = fixed; r < k - replaced; ++r) {
            if (below[r] != after[r]) {
                if (++disagreeing > bound)
                    return;
            } else if (!below[r].plain) {
                ++agreeing;
            }
        }
        if (agreeing < leastAgreeingRows || disagreeing * agreeingPerDisagreeing > agreeing)
            return;
        if (disagreeing < bestDisagreeing) {
            best = {k, replaced};
            bestDisagreeing = disagreeing;
            rivals = 0;
        } else {
            ++rivals;
        }
    };
    // First the overlaps that put the new frame's first row with content on an equal row of
    // the previous one: the right join is usually among them, and once it is known every
    // other overlap stops at its first row that disagrees more.
    const RowPrint* first = std::find_if(after + fixed, after + h, [](const RowPrint& row) { return !row.plain; });
    if (first != after + h) {
        const int r = int(first - after);
        int seeds = 0;
        for (int i = h - 1; i >= 0 && seeds < 8; --i) {
            const int k = h - i + r;
            if (k < h && before[i] == *first) {
                consider(k);
                ++seeds;
            }
        }
    }
    for (int k = h - 1; k >= 1; --k) {
        if (!tried[size_t(k)])
            consider(k);
    }
    if (best.rows == 0 || rivals > 0)
        return std::nullopt;
    return best;
}

namespace {

// Whether `next` shows what `previous` showed where it showed it, but for a few rows (a caret
// or a pointer that moved): a frame added again without scrolling. Frames whose rows differ in
// more places, even if only in their line numbers, scrolled.
bool showsTheSamePlace(const QList<RowPrint>& previous, const QList<RowPrint>& next)
{
    int agreeing = 0;
    int disagreeing = 0;
    for (qsizetype r = 0; r < std::min(previous.size(), next.size()); ++r) {
        if (previous[r] != next[r])
            ++disagreeing;
        else if (!previous[r].plain)
            ++agreeing;
    }
    return disagreeing * agreeingPerDisagreeing <= agreeing;
}

// The score of an overlap of `overlap` rows over its top `rows` rows only.
double scoreAbove(const GreyFrame& previous, const GreyFrame& next, int overlap, int rows)
{
    if (overlap <= 0 || rows <= 0)
        return 0;
    const int height = std::min(previous.height, next.height);
    const int k = std::min(overlap, height);
    const int n = std::min(rows, k);
    const qsizetype columns = std::min(previous.columns.size(), next.columns.size());
    const int rowStep = n < 50 ? 1 : n / 50;
    const auto* a = reinterpret_cast<const uchar*>(previous.grey.constData());
    const auto* b = reinterpret_cast<const uchar*>(next.grey.constData());
    const qsizetype aStride = previous.columns.size();
    const qsizetype bStride = next.columns.size();

    long long sum = 0;
    long long samples = 0;
    for (int r = 0; r < n; r += rowStep) {
        const uchar* below = a + qsizetype(previous.height - k + r) * aStride;
        const uchar* above = b + qsizetype(r) * bStride;
        for (qsizetype c = 0; c < columns; ++c)
            sum += std::abs(int(below[c]) - int(above[c]));
        samples += columns;
    }
    return double(sum) / double(samples < 2 ? 1 : samples);
}

} // namespace

double score(const GreyFrame& previous, const GreyFrame& next, int overlap)
{
    return scoreAbove(previous, next, overlap, overlap);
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
    GreyFrame previousGrey, nextGrey;
    QList<RowPrint> previousPrints, nextPrints;
    lookAt(previous, &previousGrey, &previousPrints);
    lookAt(next, &nextGrey, &nextPrints);
    const int h = next.height();
    const bool alike = score(previousGrey, nextGrey, h) < sameFrameScore;
    if (previousPrints == nextPrints || (alike && h <= smallestOverlap))
        throw KelvError(sameFrameMessage);
    if (h <= smallestOverlap)
        throw KelvError(alignmentMessage);

    // The join must be the only place where the frames agree: a join on repeated content or
    // on a blank band would drop the rows between silently. Frames that differ little (only
    // the numbers of the lines changed) still join when they join in one place alone.
    const std::optional<Join> join = findJoin(previousPrints, nextPrints);
    if (!join) {
        if (alike && showsTheSamePlace(previousPrints, nextPrints))
            throw KelvError(sameFrameMessage);
        // Frames that line up nowhere keep their own message.
        if (findOverlap(previousGrey, nextGrey).score >= worstAcceptedScore)
            throw KelvError(alignmentMessage);
        throw KelvError(noJoinMessage);
    }
    // Scored on the rows the frames share: the replaced ones differ by nature.
    if (scoreAbove(previousGrey, nextGrey, join->rows, join->rows - join->replaced) >= worstAcceptedScore)
        throw KelvError(alignmentMessage);

    const int newRows = h - join->rows;
    if (qint64(current.height()) + newRows > maximumHeight)
        throw KelvError(heightLimitMessage);
    // What the previous frame showed otherwise at its bottom edge comes from the next one,
    // so a line it left out or cut there is not sliced into the page.
    const int replaced = std::min(join->replaced, current.height());
    const QImage rows = bottomRows(next, newRows + replaced);
    if (rows.isNull())
        throw KelvError(cropMessage);
    return current.appended(rows, replaced);
}

} // namespace ScrollStitcher
