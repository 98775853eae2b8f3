// Section editing on the timeline without a view: each step's new edits, selection, seek and
// commit, through the edge cases of a 10-second recording.
#include "timeline/timeline_edits.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace {

using Sections = QList<TimelineSection>;
using Selection = std::optional<TimelineSection>;

VideoEdits trimmed(double start, double end, QList<double> splits = {})
{
    VideoEdits edits;
    edits.start = start;
    edits.end = end;
    if (!splits.isEmpty())
        edits.splitPoints = splits;
    return edits;
}

TimelineEditState tenSeconds(VideoEdits edits, double time = 0, Selection selection = std::nullopt)
{
    return {std::move(edits), 10, time, selection};
}

TEST(TimelineEdits, SectionsRunBetweenTheTrimAndTheSplitsInsideIt)
{
    const struct {
        const char* what;
        VideoEdits edits;
        Sections expected;
    } cases[] = {
        {"no splits", trimmed(0, 10), {{0, 10}}},
        {"duplicate and outside points", trimmed(0, 10, {3, 3, 12}), {{0, 3}, {3, 10}}},
        {"points on the trim ends", trimmed(2, 8, {2, 8}), {{2, 8}}},
        {"unsorted points", trimmed(0, 10, {7, 2}), {{0, 2}, {2, 7}, {7, 10}}},
        {"equal trim start and end", trimmed(4, 4, {4}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimelineEdits::sections(c.edits), c.expected) << c.what;
}

TEST(TimelineEdits, SelectingSeeksFirstAndTakesTheSectionUnderTheTime)
{
    const struct {
        double t;
        QList<double> splits;
        Selection expected;
    } cases[] = {
        {5, {}, TimelineSection{0, 10}},
        {0, {}, TimelineSection{0, 10}},
        {10, {}, std::nullopt}, // the trim end belongs to no section
        {-1, {}, std::nullopt},
        {3, {3}, TimelineSection{3, 10}},
        {2.999, {3}, TimelineSection{0, 3}},
    };
    for (const auto& c : cases) {
        const VideoEdits edits = trimmed(0, 10, c.splits);
        const TimelineEditResult r = TimelineEdits::selectAt(tenSeconds(edits, 0, TimelineSection{0, 1}), c.t);
        EXPECT_EQ(r.selection, c.expected) << c.t;
        EXPECT_EQ(r.seek, c.t);
        EXPECT_FALSE(r.commit);
        EXPECT_EQ(r.edits, edits);
    }
}

TEST(TimelineEdits, SplittingSelectsTheNewSectionAndARefusalChangesNothing)
{
    TimelineEditResult first = TimelineEdits::splitAtPlayhead(tenSeconds(trimmed(0, 10), 4.0));
    EXPECT_EQ(first.edits.splitPoints, QList<double>{4.0});
    EXPECT_EQ(first.selection, (TimelineSection{4, 10}));
    EXPECT_TRUE(first.commit);

    const Selection kept = TimelineSection{4, 10};
    const struct {
        const char* what;
        VideoEdits edits;
        double t;
        const char* problem;
    } refused[] = {
        {"close to a split", first.edits, 4.02, "Already split here. Move the playhead to another point to split again."},
        {"on the strict bound", trimmed(0, 10), 0.05,
         "Move inside the yellow trim handles to split, or reset trim to edit the full recording."},
        {"outside the trim", trimmed(2, 8), 9, "Move inside the yellow trim handles to split, or reset trim to edit the full recording."},
        {"not a number", trimmed(0, 10), std::numeric_limits<double>::quiet_NaN(), "Choose a position on the timeline."},
    };
    for (const auto& c : refused) {
        const TimelineEditResult r = TimelineEdits::splitAtPlayhead({c.edits, 10, c.t, kept});
        EXPECT_EQ(r.edits, c.edits) << c.what;
        EXPECT_EQ(r.selection, kept) << c.what;
        EXPECT_FALSE(r.commit) << c.what;
        EXPECT_EQ(c.edits.splitProblem(c.t), QString::fromUtf8(c.problem)) << c.what;
    }

    VideoEdits deleted = trimmed(0, 10);
    deleted.removedRanges = QList<RemovedRange>{RemovedRange(2, 6)};
    EXPECT_FALSE(TimelineEdits::splitAtPlayhead(tenSeconds(deleted, 6)).commit);
}

TEST(TimelineEdits, ADeletionMustLeaveMoreThanATwentiethOfASecond)
{
    const VideoEdits nearEnd = trimmed(0, 10, {9.9});
    VideoEdits tailDeleted = nearEnd;
    tailDeleted.removedRanges = QList<RemovedRange>{RemovedRange(9.9, 10)};
    const struct {
        const char* what;
        VideoEdits edits;
        Selection selection;
        bool allowed;
    } cases[] = {
        {"no selection", trimmed(0, 10), std::nullopt, false},
        {"the only section", trimmed(0, 10), TimelineSection{0, 10}, false},
        {"all but 0.1 s", nearEnd, TimelineSection{0, 9.9}, true},
        {"all but 0.04 s", trimmed(0, 10, {9.96}), TimelineSection{0, 9.96}, false},
        {"all but 0.0625 s", trimmed(0, 10, {9.9375}), TimelineSection{0, 9.9375}, true},
        {"the rest after an earlier deletion", tailDeleted, TimelineSection{0, 9.9}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimelineEdits::canDeleteSelection(tenSeconds(c.edits, 0, c.selection)), c.allowed) << c.what;

    const TimelineEditResult first = TimelineEdits::deleteSelection(tenSeconds(nearEnd, 0, TimelineSection{0, 9.9}));
    ASSERT_EQ(first.edits.removedRanges->size(), 1);
    EXPECT_FALSE(TimelineEdits::canDeleteSelection(tenSeconds(first.edits, 0, TimelineSection{9.9, 10})));
}

TEST(TimelineEdits, DeletingAppendsInOrderAndRestoringEmptiesTheList)
{
    const TimelineEditResult none = TimelineEdits::deleteSelection(tenSeconds(trimmed(0, 10, {4})));
    EXPECT_FALSE(none.commit);
    EXPECT_FALSE(none.edits.removedRanges.has_value());

    const TimelineEditResult once = TimelineEdits::deleteSelection(tenSeconds(trimmed(0, 10, {4}), 0, TimelineSection{4, 10}));
    EXPECT_TRUE(once.commit);
    EXPECT_EQ(once.selection, std::nullopt);
    const TimelineEditResult twice = TimelineEdits::deleteSelection(tenSeconds(once.edits, 0, TimelineSection{4, 10}));
    ASSERT_EQ(twice.edits.removedRanges->size(), 2);
    const RemovedRange& a = twice.edits.removedRanges->at(0);
    const RemovedRange& b = twice.edits.removedRanges->at(1);
    EXPECT_EQ(std::pair(a.start, a.end), std::pair(4.0, 10.0));
    EXPECT_EQ(std::pair(b.start, b.end), std::pair(4.0, 10.0));
    EXPECT_NE(a.id, b.id);

    const Selection selected = TimelineSection{0, 4};
    const TimelineEditResult restored = TimelineEdits::restoreDeletedSections(tenSeconds(twice.edits, 0, selected));
    ASSERT_TRUE(restored.edits.removedRanges.has_value());
    EXPECT_TRUE(restored.edits.removedRanges->isEmpty());
    EXPECT_EQ(restored.selection, selected);
    EXPECT_TRUE(restored.commit);
    EXPECT_TRUE(TimelineEdits::restoreDeletedSections(tenSeconds(trimmed(0, 10))).edits.removedRanges.has_value());
}

TEST(TimelineEdits, HandleDragsStopATenthApartAndCommitOnlyAtTheEnd)
{
    const double width = 320;
    const struct {
        const char* what;
        VideoEdits edits;
        double x;
        bool isStart;
        double start, end;
    } cases[] = {
        {"start to the middle", trimmed(0, 10), 160, true, 5, 10},
        {"start beyond the end", trimmed(0, 8), 400, true, 7.9, 8},
        {"start before the content", trimmed(3, 8), -40, true, 0, 8},
        {"end left of the start", trimmed(2, 10), -50, false, 2, 2.1},
        {"end past the content", trimmed(2, 6), 900, false, 2, 10},
        {"end to a quarter", trimmed(0, 10), 80, false, 0, 2.5},
    };
    for (const auto& c : cases) {
        const TimelineEditResult r =
            TimelineEdits::dragTrimHandle(tenSeconds(c.edits, 0, TimelineSection{0, 1}), c.x, width, c.isStart);
        EXPECT_DOUBLE_EQ(r.edits.start, c.start) << c.what;
        EXPECT_DOUBLE_EQ(r.edits.end, c.end) << c.what;
        EXPECT_EQ(r.selection, std::nullopt) << c.what;
        EXPECT_FALSE(r.commit) << c.what;
        EXPECT_FALSE(r.seek) << c.what;
    }

    const struct {
        VideoEdits edits;
        bool isStart;
        double seek;
    } finishes[] = {
        {trimmed(2, 8), true, 2},
        {trimmed(2, 8), false, 8 - 0.034},
        {trimmed(5, 5.02), false, 5},
    };
    for (const auto& f : finishes) {
        const TimelineEditResult r = TimelineEdits::finishTrimDrag(tenSeconds(f.edits), f.isStart);
        ASSERT_TRUE(r.seek);
        EXPECT_DOUBLE_EQ(*r.seek, f.seek);
        EXPECT_TRUE(r.commit);
        EXPECT_EQ(r.edits, f.edits);
    }
}

TEST(TimelineEdits, AccessibilityStepsStayWithinTheRecordingAndCommitEachStep)
{
    const struct {
        const char* what;
        VideoEdits edits;
        bool increment, isStart;
        double start, end;
    } cases[] = {
        {"start up", trimmed(0, 10), true, true, 0.1, 10},
        {"start down at 0", trimmed(0, 10), false, true, 0, 10},
        {"start up against the end", trimmed(9.85, 10), true, true, 9.9, 10},
        {"end up at the end", trimmed(0, 10), true, false, 0, 10},
        {"end down", trimmed(0, 10), false, false, 0, 9.9},
        {"end down against the start", trimmed(5, 5.15), false, false, 5, 5.1},
    };
    for (const auto& c : cases) {
        const Selection selected = TimelineSection{0, 4};
        const TimelineEditResult r =
            TimelineEdits::adjustTrim(tenSeconds(c.edits, 3, selected), c.increment, c.isStart);
        EXPECT_NEAR(r.edits.start, c.start, 1e-9) << c.what;
        EXPECT_NEAR(r.edits.end, c.end, 1e-9) << c.what;
        EXPECT_TRUE(r.commit) << c.what;
        EXPECT_EQ(r.selection, selected) << c.what;
        EXPECT_FALSE(r.seek) << c.what;
    }
    // The end never passes the floored duration of a very short recording.
    const TimelineEditResult tiny = TimelineEdits::adjustTrim({trimmed(0, 0.02), 0.02, 0, {}}, true, false);
    EXPECT_DOUBLE_EQ(tiny.edits.end, 0.1);
}

TEST(TimelineEdits, ResetTrimWritesTheStoredDurationEvenBelowATenth)
{
    const struct {
        double duration;
        VideoEdits edits;
        bool enabled;
    } cases[] = {
        {10, trimmed(0, 10), false},
        {10, trimmed(1, 10), true},
        {10, trimmed(0, 9.5), true},
        {0.05, trimmed(0, 0.1), true},
    };
    for (const auto& c : cases) {
        const TimelineEditState state{c.edits, c.duration, 0, TimelineSection{0, 1}};
        EXPECT_EQ(TimelineEdits::canResetTrim(state), c.enabled) << c.duration;
        const TimelineEditResult r = TimelineEdits::resetTrim(state);
        EXPECT_EQ(r.edits.start, 0);
        EXPECT_EQ(r.edits.end, c.duration);
        EXPECT_EQ(r.selection, std::nullopt);
        EXPECT_TRUE(r.commit);
    }
}

TEST(TimelineEdits, TheDurationHasAFloorOfATenth)
{
    const struct {
        double duration, expected;
    } cases[] = {{0, 0.1}, {0.05, 0.1}, {0.1, 0.1}, {0.2, 0.2}, {-3, 0.1}, {std::nan(""), 0.1}, {7200, 7200}};
    for (const auto& c : cases)
        EXPECT_EQ(TimelineEdits::effectiveDuration(c.duration), c.expected) << c.duration;
}

} // namespace
