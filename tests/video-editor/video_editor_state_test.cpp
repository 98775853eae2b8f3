#include "video_editor_fakes.h"

#include "video-editor/video_editor_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Editor {
    explicit Editor(CaptureProject project = recordingOf(60))
        : state(host, player, std::move(project), [this](bool expanded) { expansions.append(expanded); })
    {
    }
    // One finished edit: the trim start moves to `start`.
    void change(double start, bool rebuild = true)
    {
        CaptureProject p = state.project();
        p.edits.start = start;
        state.setProject(p);
        rebuild ? state.commitAndRebuild() : state.commit();
    }
    double start() const { return state.project().edits.start; }

    FakeVideoEditorHost host;
    FakePreviewPlayer player;
    QList<bool> expansions;
    VideoEditorState state;
};

TEST(VideoEditorState, CommitRightAfterAppearingSavesWithoutAnUndoStepAndKeepsRedo)
{
    Editor e;
    e.state.appear();
    e.change(1);
    e.state.undo();
    ASSERT_EQ(e.state.redoEdits().size(), 1);
    const qsizetype saves = e.host.saved.size();

    e.state.commit();
    EXPECT_EQ(e.host.saved.size(), saves + 1) << "a commit saves even without a change";
    EXPECT_TRUE(e.state.undoEdits().isEmpty());
    EXPECT_EQ(e.state.redoEdits().size(), 1) << "a commit without a change keeps the redo stack";
    EXPECT_EQ(e.state.savedEdits(), e.state.project().edits);
}

TEST(VideoEditorState, UndoHistorySequences)
{
    // Each row: trim starts committed in turn, then u (undo) and r (redo) steps; the start
    // and the two stack sizes that follow.
    struct Case {
        const char* name;
        QList<double> changes;
        QString steps;
        double start;
        qsizetype undo;
        qsizetype redo;
    };
    const QList<Case> cases{
        {"A B undo undo", {1, 2}, "uu", 0, 0, 2},
        {"A B undo undo redo redo", {1, 2}, "uurr", 2, 2, 0},
        {"A B undo redo", {1, 2}, "ur", 2, 2, 0},
        {"undo on empty stacks", {}, "uur", 0, 0, 0},
        {"redo beyond the top", {1}, "urrr", 1, 1, 0},
    };
    for (const Case& c : cases) {
        Editor e;
        e.state.appear();
        for (double start : c.changes)
            e.change(start);
        for (QChar step : c.steps)
            step == u'u' ? e.state.undo() : e.state.redo();
        EXPECT_EQ(e.start(), c.start) << c.name;
        EXPECT_EQ(e.state.undoEdits().size(), c.undo) << c.name;
        EXPECT_EQ(e.state.redoEdits().size(), c.redo) << c.name;
        EXPECT_EQ(e.state.savedEdits(), e.state.project().edits) << c.name;
        if (c.changes.isEmpty()) {
            EXPECT_TRUE(e.host.saved.isEmpty()) << c.name << ": an empty stack saves nothing";
            continue;
        }
        EXPECT_EQ(e.host.saved.last().edits, e.state.project().edits) << c.name << ": the library holds what is shown";
    }
}

TEST(VideoEditorState, ChangeAfterOneUndoEmptiesRedo)
{
    Editor e;
    e.state.appear();
    e.change(1);
    e.change(2);
    e.state.undo();
    ASSERT_EQ(e.state.redoEdits().size(), 1);
    e.change(3);
    EXPECT_TRUE(e.state.redoEdits().isEmpty());
    ASSERT_EQ(e.state.undoEdits().size(), 2);
    EXPECT_EQ(e.state.undoEdits().last().start, 1);
    e.state.redo();
    EXPECT_EQ(e.start(), 3) << "nothing to redo";
}

TEST(VideoEditorState, HundredAndOneChangesKeepTheNewestHundred)
{
    Editor e;
    e.state.appear();
    for (int i = 1; i <= 101; ++i)
        e.change(i * 0.1, false);
    ASSERT_EQ(e.state.undoEdits().size(), VideoEditorState::maxUndo);
    EXPECT_DOUBLE_EQ(e.state.undoEdits().first().start, 0.1) << "the state at appearing is gone";
    for (int i = 0; i < 150; ++i)
        e.state.undo();
    EXPECT_DOUBLE_EQ(e.start(), 0.1);
    EXPECT_EQ(e.state.redoEdits().size(), 100);
    EXPECT_LE(e.state.undoEdits().size() + e.state.redoEdits().size(), 100);
}

TEST(VideoEditorState, UndoClearsTheSectionAndRebuildsACommitDoesNeither)
{
    Editor e;
    e.state.appear();
    QSignalSpy rebuilds(&e.state, &VideoEditorState::revisionChanged);
    e.state.setSelectedSection(TimelineSection{2, 5});
    e.change(1, false);
    EXPECT_EQ(e.state.revision(), 0) << "a plain commit leaves the preview";
    EXPECT_TRUE(e.state.selectedSection().has_value());
    EXPECT_EQ(rebuilds.count(), 0);

    e.state.commitAndRebuild();
    EXPECT_EQ(e.state.revision(), 1);

    e.state.undo();
    EXPECT_EQ(e.state.revision(), 2);
    EXPECT_FALSE(e.state.selectedSection().has_value());
    e.state.setSelectedSection(TimelineSection{2, 5});
    e.state.redo();
    EXPECT_EQ(e.state.revision(), 3);
    EXPECT_FALSE(e.state.selectedSection().has_value());
    EXPECT_EQ(rebuilds.count(), 3);
}

TEST(VideoEditorState, NamesSaveWithoutUndoSteps)
{
    Editor e;
    e.state.appear();
    e.change(1);
    e.state.setName(QStringLiteral("Demo"));
    EXPECT_EQ(e.host.saved.last().name, "Talk") << "typing alone writes nothing";
    e.state.submitName();
    EXPECT_EQ(e.host.saved.last().name, "Demo");
    EXPECT_EQ(e.state.undoEdits().size(), 1) << "the name is no undo step";

    e.state.undo();
    EXPECT_EQ(e.state.project().name, "Demo") << "undo keeps the name";
    EXPECT_EQ(e.host.saved.last().name, "Demo");

    e.state.applyTitle(QStringLiteral("Quarterly review"));
    EXPECT_EQ(e.host.saved.last().name, "Quarterly review");
    EXPECT_EQ(e.state.revision(), 2) << "a title does not rebuild the preview";
    EXPECT_TRUE(e.state.undoEdits().isEmpty());
}

TEST(VideoEditorState, SeekStaysWithinTheRecording)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<std::pair<double, double>> cases{{-3, 0}, {12.5, 12.5}, {60, 60}, {75, 60}, {nan, 0}, {inf, 60}, {-inf, 0}};
    for (const auto& [asked, expected] : cases) {
        Editor e;
        e.player.playing = true;
        e.state.seek(asked);
        EXPECT_EQ(e.state.time(), expected) << asked;
        ASSERT_EQ(e.player.seeks.size(), 1);
        EXPECT_EQ(e.player.seeks[0], expected) << asked;
        EXPECT_TRUE(e.player.playing) << "a plain seek keeps playing";
        e.state.pauseAndSeek(asked);
        EXPECT_FALSE(e.player.playing);
    }
}

TEST(VideoEditorState, KeptDuration)
{
    struct Case {
        const char* name;
        double start;
        double end;
        QList<RemovedRange> removed;
        double kept;
        QString text;
    };
    const QList<Case> cases{
        {"whole recording", 0, 60, {}, 60, "01:00 to export"},
        {"trimmed", 5, 50.5, {}, 45.5, "00:45 to export"},
        {"one cut", 0, 60, {RemovedRange(10, 20)}, 50, "00:50 to export"},
        {"everything removed", 5, 50, {RemovedRange(0, 30), RemovedRange(30, 60)}, 0, "00:00 to export"},
        {"end past the recording", 0, 90, {}, 60, "01:00 to export"},
    };
    for (const Case& c : cases) {
        CaptureProject project = recordingOf(60);
        project.edits.start = c.start;
        project.edits.end = c.end;
        if (!c.removed.isEmpty())
            project.edits.removedRanges = c.removed;
        Editor e(project);
        EXPECT_DOUBLE_EQ(e.state.keptDuration(), c.kept) << c.name;
        EXPECT_EQ(e.state.keptDurationText(), c.text) << c.name;
    }
}

TEST(VideoEditorState, DisappearingWhileExpandedTellsTheHostPausesAndCommits)
{
    Editor e;
    e.state.appear();
    ASSERT_TRUE(e.player.tick);
    e.state.setExpandedPreview(true);
    EXPECT_EQ(e.expansions, QList<bool>{true});
    e.player.playing = true;
    CaptureProject p = e.state.project();
    p.edits.end = 30;
    p.name = QStringLiteral("Renamed");
    e.state.setProject(p);

    e.state.disappear();
    EXPECT_EQ(e.expansions, (QList<bool>{true, false}));
    EXPECT_FALSE(e.player.playing);
    EXPECT_FALSE(e.player.tick) << "the time observer is removed";
    ASSERT_FALSE(e.host.saved.isEmpty());
    EXPECT_EQ(e.host.saved.last().edits.end, 30);
    EXPECT_EQ(e.host.saved.last().name, "Renamed");
    EXPECT_EQ(e.state.undoEdits().size(), 1);
    EXPECT_TRUE(e.state.expandedPreview()) << "the field itself stays";

    Editor plain;
    plain.state.appear();
    plain.state.disappear();
    EXPECT_TRUE(plain.expansions.isEmpty()) << "nothing to restore when it was not expanded";
}

TEST(VideoEditorState, FailedSaveKeepsTheEditorWorking)
{
    Editor e;
    e.state.appear();
    e.host.saveFailure = QStringLiteral("The disk is full.");
    e.change(1);
    EXPECT_EQ(e.host.problem, "The disk is full.");
    EXPECT_EQ(e.state.undoEdits().size(), 1) << "the stacks keep their new values";
    EXPECT_EQ(e.state.savedEdits()->start, 1);
    e.host.saveFailure.reset();
    e.state.commit();
    ASSERT_EQ(e.host.saved.size(), 1) << "the next commit saves again";
    EXPECT_EQ(e.host.saved[0].edits.start, 1);
    EXPECT_EQ(e.state.undoEdits().size(), 1);
}

TEST(VideoEditorState, PreviewHeight)
{
    // Total height, tab, inspector shown, fraction: the preview's height.
    struct Case {
        double total;
        QString tab;
        bool inspector;
        double fraction;
        double height;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Case> cases{
        {400, "zoom", true, 0.6, 225.6},
        {400, "video", true, 0.6, 350},
        {400, "video", false, 0.6, 225.6},
        {300, "video", true, 0.6, 276},
        {300, "zoom", true, 0.6, 180},
        {1000, "zoom", true, 0.6, 585.6},
        {1000, "zoom", true, 2.0, 0.85 * 976},
        {1000, "zoom", true, 0.1, 244},
        {1000, "zoom", true, nan, 244},
        {100, "zoom", true, 0.6, 76},
        {10, "zoom", true, 0.6, 0},
    };
    for (const Case& c : cases) {
        Editor e;
        e.host.fraction = c.fraction;
        VideoEditorState state(e.host, e.player, recordingOf(60));
        state.selectTab(c.tab);
        if (!c.inspector)
            state.toggleInspector();
        EXPECT_NEAR(state.previewHeight(c.total), c.height, 1e-9) << c.total << " " << c.tab.toStdString();
    }
}

TEST(VideoEditorState, PreviewSizeHandle)
{
    Editor e;
    e.state.selectTab(QStringLiteral("zoom"));
    // A main area of 400: 376 available, the preview starts at 225.6.
    e.state.resizePreview(37.6, 400);
    EXPECT_NEAR(e.state.previewFraction(), 0.7, 1e-9);
    e.state.resizePreview(-37.6, 400);
    EXPECT_NEAR(e.state.previewFraction(), 0.5, 1e-9) << "translations count from where the drag began";
    e.state.resizePreview(1000, 400);
    EXPECT_DOUBLE_EQ(e.state.previewFraction(), 0.85);
    EXPECT_EQ(e.state.previewSizeText(), "85 percent");
    e.state.resizePreview(-1000, 400);
    EXPECT_DOUBLE_EQ(e.state.previewFraction(), 0.25);
    EXPECT_EQ(e.state.previewSizeText(), "25 percent");
    EXPECT_DOUBLE_EQ(e.host.fraction, 0.25) << "the size is stored";
    e.state.endPreviewResize();
    EXPECT_FALSE(e.state.resizing());
    e.state.resizePreview(0, 400);
    EXPECT_NEAR(e.state.previewFraction(), 180.0 / 376, 1e-9) << "a new drag starts from the shown height (the floor)";

    e.state.resetPreviewSize();
    EXPECT_DOUBLE_EQ(e.state.previewFraction(), 0.6);
    EXPECT_EQ(e.state.previewSizeText(), "60 percent");
    e.state.adjustPreviewSize(false);
    EXPECT_EQ(e.state.previewSizeText(), "54 percent");
    for (int i = 0; i < 20; ++i)
        e.state.adjustPreviewSize(true);
    EXPECT_DOUBLE_EQ(e.state.previewFraction(), 0.85);
    for (int i = 0; i < 20; ++i)
        e.state.adjustPreviewSize(false);
    EXPECT_DOUBLE_EQ(e.state.previewFraction(), 0.25);
}

TEST(VideoEditorState, TabsAndPlacement)
{
    Editor e;
    EXPECT_EQ(e.state.inspector(), "video");
    const QUuid cue = QUuid::createUuid();
    e.state.setPlacement(cue);
    e.state.setPlacingZoom(true);
    e.state.toggleInspector();
    e.state.selectInspector(QStringLiteral("clicks"));
    EXPECT_EQ(e.state.inspector(), "clicks");
    EXPECT_TRUE(e.state.showInspector());
    EXPECT_EQ(e.state.placement(), cue) << "a lane keeps a pending placement";
    EXPECT_TRUE(e.state.placingZoom());

    e.state.toggleInspector();
    e.state.selectTab(QStringLiteral("captions"));
    EXPECT_EQ(e.state.inspector(), "captions");
    EXPECT_TRUE(e.state.showInspector()) << "a tab opens a hidden inspector";
    EXPECT_FALSE(e.state.placement().has_value());
    EXPECT_FALSE(e.state.placingZoom());
}

TEST(VideoEditorState, EscapeAndExpansion)
{
    Editor e;
    e.state.leaveExpandedPreview();
    EXPECT_TRUE(e.expansions.isEmpty()) << "Escape does nothing unless expanded";
    e.state.toggleInspector();
    e.state.toggleExpandedPreview();
    e.state.leaveExpandedPreview();
    EXPECT_EQ(e.expansions, (QList<bool>{true, false}));
    EXPECT_FALSE(e.state.showInspector()) << "leaving the expanded preview restores the same panels";
    EXPECT_TRUE(e.state.showTimeline());
}

TEST(VideoEditorState, EditStepGuide)
{
    CaptureProject project = recordingOf(60);
    project.guideBookmark = QByteArray("/home/me/Guides/Setup.kelvguide");
    {
        Editor e(project);
        e.state.appear();
        e.player.playing = true;
        e.state.editStepGuide();
        EXPECT_FALSE(e.player.playing);
        EXPECT_EQ(e.host.saved.size(), 1) << "the editor commits first";
        EXPECT_EQ(e.host.openedGuides, QList<QByteArray>{*project.guideBookmark});
        EXPECT_EQ(e.host.guidesShown, 1);
        EXPECT_TRUE(e.host.errors.isEmpty());
    }
    {
        Editor e(project);
        e.host.guideProblem = QStringLiteral("The guide file could not be found.");
        e.state.editStepGuide();
        EXPECT_EQ(e.host.guidesShown, 0);
        EXPECT_EQ(e.host.errors, QStringList{"The guide file could not be found."});
    }
    {
        Editor e(project);
        e.state.setExporting(true);
        EXPECT_TRUE(e.host.exporting);
        e.state.editStepGuide();
        EXPECT_TRUE(e.host.openedGuides.isEmpty()) << "not while exporting";
    }
    Editor plain;
    EXPECT_FALSE(plain.state.hasLinkedGuide());
    plain.state.editStepGuide();
    EXPECT_TRUE(plain.host.openedGuides.isEmpty());
}

TEST(VideoEditorState, ExportedFileIsRevealed)
{
    Editor e;
    e.state.showExportInFileManager();
    EXPECT_TRUE(e.host.shownFiles.isEmpty());
    e.state.setExportURL(QStringLiteral("/tmp/Talk.mp4"));
    e.state.showExportInFileManager();
    EXPECT_EQ(e.host.shownFiles, QStringList{"/tmp/Talk.mp4"});
    e.state.closeEditor();
    EXPECT_EQ(e.host.left, 1);
}

} // namespace
