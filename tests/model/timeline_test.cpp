#include "model/layout_cue.h"
#include "model/removed_range.h"
#include "model/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

// Found by argument-dependent lookup, so they sit beside the types in the global namespace.
static void PrintTo(const KeptSegment& s, std::ostream* os)
{
    *os << "(" << s.start << ", " << s.end << ")";
}
static void PrintTo(const TrimRange& r, std::ostream* os)
{
    *os << "(" << r.lower << ", " << r.upper << ")";
}

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

QList<RemovedRange> ranges(std::initializer_list<std::pair<double, double>> bounds)
{
    QList<RemovedRange> list;
    for (auto [s, e] : bounds)
        list.append(RemovedRange(s, e));
    return list;
}

TEST(TimelineTrim, ClampsIntoTheRecording)
{
    struct Case {
        double start, end, duration;
        TrimRange expected;
    };
    const Case cases[] = {
        {2, 8, 10, {2, 8}},       {-3, 15, 10, {0, 10}},   {12, 4, 10, {10, 10}},         {5, 3, 10, {5, 5}},
        {nan, 4, 10, {0, 4}},     {3, nan, 10, {3, 3}},    {3, 8, nan, {0, 0}},           {3, 8, -1, {0, 0}},
        {-inf, inf, 10, {0, 10}}, {1, inf, inf, {1, inf}}, {1, 2e300, 1e300, {1, 1e300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.end << " " << c.duration);
        EXPECT_EQ(Timeline::trimRange(c.start, c.end, c.duration), c.expected);
    }
}

TEST(TimelineKeptSegments, EdgeCases)
{
    struct Case {
        const char* what;
        QList<RemovedRange> removed;
        double start, end, duration;
        QList<KeptSegment> expected;
    };
    const Case cases[] = {
        {"no cuts, trimmed", {}, 2, 8, 10, {{2, 8}}},
        {"empty trim", {}, 4, 4, 10, {}},
        {"zero duration", {}, 0, 5, 0, {}},
        {"overlapping cuts merge", ranges({{3, 5}, {4, 6}}), 0, 10, 10, {{0, 3}, {6, 10}}},
        {"touching cuts merge", ranges({{5, 7}, {3, 5}}), 0, 10, 10, {{0, 3}, {7, 10}}},
        {"cut before the trim start", ranges({{-5, 1}}), 0, 10, 10, {{1, 10}}},
        {"cut past the trim end", ranges({{9, 20}}), 0, 10, 10, {{0, 9}}},
        {"cut covers everything", ranges({{-1, 11}}), 0, 10, 10, {}},
        {"cut inside another", ranges({{2, 8}, {3, 4}}), 0, 10, 10, {{0, 2}, {8, 10}}},
        {"cut outside the trim", ranges({{0, 1}, {9, 10}}), 2, 8, 10, {{2, 8}}},
        {"reversed and empty cuts ignored", ranges({{6, 4}, {5, 5}}), 0, 10, 10, {{0, 10}}},
        {"non-finite cuts ignored", ranges({{nan, 5}, {2, nan}, {-inf, 3}, {7, inf}}), 0, 10, 10, {{0, 10}}},
        {"NaN duration", ranges({{2, 3}}), 0, 10, nan, {}},
        {"huge duration", ranges({{2, 3}}), 0, 1e300, 1e300, {{0, 2}, {3, 1e300}}},
        {"infinite duration", ranges({{2, 3}}), 0, inf, inf, {{0, 2}, {3, inf}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Timeline::keptSegments(c.removed, c.start, c.end, c.duration), c.expected);
    }
}

// An independent reference: cut the trim range at every clipped range bound, keep the
// elementary pieces that no range covers, and join pieces that touch.
QList<KeptSegment> referenceKept(const QList<RemovedRange>& removed, double start, double end, double duration)
{
    const TrimRange trim = Timeline::trimRange(start, end, duration);
    QList<RemovedRange> valid;
    for (const RemovedRange& r : removed) {
        if (std::isfinite(r.start) && std::isfinite(r.end) && r.start < r.end)
            valid.append(r);
    }
    QList<double> points{trim.lower, trim.upper};
    for (const RemovedRange& r : valid) {
        points.append(std::clamp(r.start, trim.lower, trim.upper));
        points.append(std::clamp(r.end, trim.lower, trim.upper));
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    QList<KeptSegment> kept;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const double p = points[i], q = points[i + 1];
        const bool covered =
            std::any_of(valid.begin(), valid.end(), [&](const RemovedRange& r) { return r.start <= p && q <= r.end; });
        if (covered)
            continue;
        if (!kept.isEmpty() && kept.last().end == p)
            kept.last().end = q;
        else
            kept.append({p, q});
    }
    return kept;
}

TEST(TimelineKeptSegments, MatchesReferenceOnRandomCuts)
{
    std::mt19937 rng(20261216);
    // A coarse grid makes equal, touching and nested bounds common.
    std::uniform_int_distribution<int> grid(-8, 48);
    std::uniform_int_distribution<int> count(0, 12);
    std::uniform_int_distribution<int> oddity(0, 19);
    const auto value = [&] {
        switch (oddity(rng)) {
        case 0:
            return nan;
        case 1:
            return inf;
        case 2:
            return -inf;
        default:
            return grid(rng) / 4.0;
        }
    };
    for (int round = 0; round < 3000; ++round) {
        QList<RemovedRange> removed;
        for (int i = count(rng); i > 0; --i)
            removed.append(RemovedRange(value(), value()));
        const double start = value(), end = value(), duration = value();
        SCOPED_TRACE(testing::Message() << "round " << round);
        const QList<KeptSegment> kept = Timeline::keptSegments(removed, start, end, duration);
        ASSERT_EQ(kept, referenceKept(removed, start, end, duration));
        for (qsizetype i = 0; i < kept.size(); ++i) {
            ASSERT_LT(kept[i].start, kept[i].end);
            if (i > 0) {
                ASSERT_LT(kept[i - 1].end, kept[i].start);
            }
        }
    }
}

TEST(TimelineLayoutSegments, BoundariesAreSortedAndDistinct)
{
    const auto cues = [](std::initializer_list<double> times) {
        QList<LayoutCue> list;
        for (double t : times)
            list.append(LayoutCue(t, CameraLayout::pip));
        return list;
    };
    struct Case {
        const char* what;
        QList<LayoutCue> cues;
        double duration;
        QList<double> expected;
    };
    const Case cases[] = {
        {"duplicates and outside cues", cues({0, 4, 4, 12}), 10, {0, 4, 10}},
        {"unsorted cues", cues({7, 2, 5}), 10, {0, 2, 5, 7, 10}},
        {"cue at the duration", cues({10}), 10, {0, 10}},
        {"negative and NaN cues", cues({-1, nan}), 10, {0, 10}},
        {"no cues", {}, 3, {0, 3}},
        {"zero duration", cues({0, 1}), 0, {0}},
        {"NaN duration", cues({1}), nan, {0}},
        {"huge duration", cues({5, 1e301}), 1e300, {0, 5, 1e300}},
        {"negative duration", cues({1}), -4, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Timeline::layoutSegments(c.cues, c.duration), c.expected);
    }
}

TEST(TimelineLabels, FormatMinutesAndSeconds)
{
    struct Case {
        double seconds;
        const char* label;
        const char* precise;
    };
    const Case cases[] = {
        {0, "00:00", "00:00.00"},      {59.7, "00:59", "00:59.70"},   {61.99, "01:01", "01:01.99"},
        {75.5, "01:15", "01:15.50"},   {600.25, "10:00", "10:00.25"}, {3725, "62:05", "62:05.00"},
        {59.996, "00:59", "00:60.00"}, {-5, "00:00", "00:00.00"},     {-1, "00:00", "00:00.00"},
        {-0.5, "00:00", "00:00.00"},   {nan, "00:00", "00:00.00"},    {inf, "00:00", "00:00.00"},
        {-inf, "00:00", "00:00.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Timeline::label(c.seconds), QString::fromLatin1(c.label));
        EXPECT_EQ(Timeline::preciseLabel(c.seconds), QString::fromLatin1(c.precise));
    }
}

TEST(TimelineLabels, TimesBeyondAnyIntegerSaturate)
{
    // Whole seconds (and, for the precise label, whole minutes) stop at the largest double
    // below 2^63 instead of overflowing.
    for (double huge : {1e21, 1e300, std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(huge);
        EXPECT_EQ(Timeline::label(huge), QStringLiteral("153722867280912913:04"));
        EXPECT_TRUE(Timeline::preciseLabel(huge).startsWith(QStringLiteral("9223372036854774784:")));
    }
}

TEST(TimelineRestart, OnlyBeforeTheStartOrAtTheEnd)
{
    struct Case {
        double t, start, end;
        bool expected;
    };
    const Case cases[] = {
        {9.99999, 0, 10, true}, {9.9999, 0, 10, false}, {10, 0, 10, true},   {12, 0, 10, true},    {1.9, 2, 10, true},
        {2, 2, 10, false},      {5, 2, 10, false},      {nan, 2, 10, false}, {5, nan, nan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " in " << c.start << "…" << c.end);
        EXPECT_EQ(Timeline::needsRestart(c.t, c.start, c.end), c.expected);
    }
}

} // namespace
