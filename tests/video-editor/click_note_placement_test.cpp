// Click notes and click-to-place in the preview, on the editor's state.
#include "video_editor_fakes.h"

#include "video-editor/video_editor_state.h"

#include <gtest/gtest.h>

namespace {

struct Editor {
    explicit Editor(double trimStart = 0, double trimEnd = 60) : state(host, player, recordingOf(60))
    {
        CaptureProject p = state.project();
        p.edits.start = trimStart;
        p.edits.end = trimEnd;
        state.setProject(p);
        state.appear();
    }
    const VideoEdits& edits() const { return state.project().edits; }
    QList<WalkthroughCue> notes() const { return edits().walkthrough.value_or(QList<WalkthroughCue>{}); }
    QList<ZoomMarker> zooms() const { return edits().zoomMarkers.value_or(QList<ZoomMarker>{}); }
    void note(double time, const QString& text, double x = 0.4, double y = 0.5)
    {
        state.beginClickNote(RecordedClick{time, x, y, 1});
        state.setNoteText(text);
        state.addClickNote();
    }
    void edit(const std::function<void(VideoEdits&)>& change)
    {
        CaptureProject p = state.project();
        change(p.edits);
        state.setProject(p);
        state.commit();
    }

    FakeVideoEditorHost host;
    FakePreviewPlayer player;
    VideoEditorState state;
};

// The preview shows a 1280 × 720 canvas in a 400 × 300 area: bars of 37.5 above and below.
const QRectF picture(0, 37.5, 400, 225);

QPointF at(double x, double y)
{
    return {picture.left() + x * picture.width(), picture.top() + y * picture.height()};
}

TEST(ClickNotes, TimingAndPlaceFollowTheClickWithinTheTrim)
{
    struct Case {
        const char* name;
        double trimStart;
        double trimEnd;
        double click;
        double y;
        double start;
        double end;
        double noteY;
    };
    const QList<Case> cases{
        {"a click at 10 s", 0, 60, 10, 0.5, 10, 13, 0.38},
        {"near the trim end", 0, 60, 59, 0.1, 59, 60, 0.08},
        {"before the trim start", 2, 60, 1, 0.5, 2, 5, 0.38},
        {"at the very top", 0, 60, 10, 0, 10, 13, 0.08},
    };
    for (const Case& c : cases) {
        Editor e(c.trimStart, c.trimEnd);
        e.note(c.click, "Choose Next", 0.7, c.y);
        ASSERT_EQ(e.notes().size(), 1) << c.name;
        const WalkthroughCue note = e.notes().first();
        EXPECT_DOUBLE_EQ(note.start, c.start) << c.name;
        EXPECT_DOUBLE_EQ(note.end, c.end) << c.name;
        EXPECT_DOUBLE_EQ(note.y, c.noteY) << c.name;
        EXPECT_EQ(note.x, 0.7) << c.name << ": x is kept";
        EXPECT_FALSE(note.click) << c.name << ": a note, not a click overlay";
        EXPECT_EQ(note.text, "Choose Next") << c.name;
    }
}

TEST(ClickNotes, AddingShowsTheWalkthroughAtTheNoteAndUndoesInOneStep)
{
    Editor e;
    e.state.seek(30);
    e.state.beginClickNote(RecordedClick{10, 0.5, 0.5, 1});
    EXPECT_TRUE(e.state.showingNote());
    EXPECT_EQ(e.state.time(), 10) << "the sheet opens at the click";
    EXPECT_FALSE(e.player.playing);
    e.state.setNoteText("  Choose Next  \n");
    EXPECT_EQ(e.state.trimmedNoteText(), "Choose Next");
    const int revision = e.state.revision();

    e.state.addClickNote();
    EXPECT_FALSE(e.state.showingNote());
    EXPECT_FALSE(e.state.pendingNote().has_value());
    EXPECT_EQ(e.state.inspector(), "walkthrough");
    EXPECT_TRUE(e.state.showInspector());
    EXPECT_EQ(e.state.time(), 10);
    EXPECT_EQ(e.state.revision(), revision + 1);
    EXPECT_EQ(e.host.saved.last().edits.walkthrough->size(), 1) << "saved at once";
    ASSERT_EQ(e.state.undoEdits().size(), 1);
    e.state.undo();
    EXPECT_TRUE(e.notes().isEmpty());

    e.state.addClickNote();
    EXPECT_TRUE(e.notes().isEmpty()) << "no pending click, nothing to add";
}

TEST(ClickNotes, BlankOrTimelessNotesAreNotAdded)
{
    struct Case {
        const char* name;
        double click;
        QString text;
    };
    const QList<Case> cases{
        {"spaces and line breaks", 10, " \n\t \u00a0\n"},
        {"empty", 10, ""},
        {"a click at the trim end", 60, "Late"},
        {"a click past the trim end", 61, "Later"},
    };
    for (const Case& c : cases) {
        Editor e;
        e.state.beginClickNote(RecordedClick{c.click, 0.5, 0.5, 1});
        e.state.setNoteText(c.text);
        const qsizetype saves = e.host.saved.size();
        e.state.addClickNote();
        EXPECT_TRUE(e.notes().isEmpty()) << c.name;
        EXPECT_TRUE(e.state.showingNote()) << c.name << ": the sheet stays open";
        EXPECT_EQ(e.host.saved.size(), saves) << c.name;
    }
    Editor e;
    e.state.setNoteText("   ");
    EXPECT_FALSE(e.state.canAddClickNote());
    e.state.setNoteText(" a ");
    EXPECT_TRUE(e.state.canAddClickNote());
}

TEST(ClickNotes, LongTextKeepsItsFirst160CharactersAfterTrimming)
{
    const QString letters = QString(" \n") + QString(200, u'x') + QString("  ");
    QString thumbs;
    for (int i = 0; i < 200; ++i)
        thumbs += QString::fromUtf8("\U0001F44D");
    const QString accented = QString(200, u'e').replace(u'e', QString::fromUtf8("e\u0301"));
    for (const QString& text : {letters, thumbs, accented}) {
        Editor e;
        e.note(10, text);
        ASSERT_EQ(e.notes().size(), 1);
        EXPECT_EQ(e.notes().first().text, text.trimmed().left(text.trimmed().size() * 160 / 200));
    }
}

TEST(ClickNotes, CancelAddsNothingAndTheNextSheetStartsEmpty)
{
    Editor e;
    e.state.beginClickNote(RecordedClick{10, 0.5, 0.5, 1});
    e.state.setNoteText("Half written");
    e.state.setShowingNote(false);
    EXPECT_TRUE(e.notes().isEmpty());
    EXPECT_EQ(e.state.noteText(), "Half written") << "Cancel leaves the text as it is";
    EXPECT_TRUE(e.state.pendingNote().has_value());
    EXPECT_FALSE(e.state.canUndo());

    e.state.beginClickNote(RecordedClick{20, 0.5, 0.5, 1});
    EXPECT_TRUE(e.state.noteText().isEmpty());
    EXPECT_EQ(e.state.pendingNote()->time, 20);
}

TEST(PreviewPlacement, ZoomFocusWithoutAnActiveMarkerIsTheClickedPoint)
{
    Editor e;
    e.state.seek(10);
    e.state.chooseZoomFocus();
    EXPECT_TRUE(e.state.placingZoom());
    e.state.placeAtTap(at(0.25, 0.75), picture);
    ASSERT_EQ(e.zooms().size(), 1);
    EXPECT_DOUBLE_EQ(e.zooms().first().x, 0.25);
    EXPECT_DOUBLE_EQ(e.zooms().first().y, 0.75);
    EXPECT_EQ(e.zooms().first().start, 10);
    EXPECT_EQ(e.zooms().first().end, 13);
    EXPECT_EQ(e.zooms().first().scale, 1.6);
    EXPECT_FALSE(e.state.placingZoom());
    EXPECT_EQ(e.state.undoEdits().size(), 1);
}

TEST(PreviewPlacement, ZoomFocusOnAZoomedPictureMapsBackToTheWholeFrame)
{
    struct Case {
        QPointF click;
        QPointF focus;
    };
    const QList<Case> cases{
        {{0.5, 0.5}, {0.5, 0.5}},
        {{0, 0}, {0.25, 0.25}},
        {{0.99, 0.5}, {0.745, 0.5}},
    };
    for (const Case& c : cases) {
        Editor e;
        e.edit([](VideoEdits& edits) {
            ZoomMarker active(5, 30);
            active.scale = 2;
            edits.zoomMarkers = QList<ZoomMarker>{active};
        });
        e.state.seek(15);
        ASSERT_DOUBLE_EQ(e.zooms().first().zoomFactor(15), 2) << "fully ramped in";
        e.state.chooseZoomFocus();
        e.state.placeAtTap(at(c.click.x(), c.click.y()), picture);
        ASSERT_EQ(e.zooms().size(), 2);
        EXPECT_NEAR(e.zooms().last().x, c.focus.x(), 1e-9);
        EXPECT_NEAR(e.zooms().last().y, c.focus.y(), 1e-9);
    }
}

TEST(PreviewPlacement, ZoomLengthWithinTheTrimAndTheRefusalAtItsEnd)
{
    struct Case {
        const char* name;
        double trimStart;
        double time;
        double start;
        double end;
    };
    const QList<Case> cases{
        {"58.5 s before a trim end at 60", 0, 58.5, 58.5, 60},
        {"more than 3 s before the trim start", 10, 2, 10, 13},
        {"just before the trim start", 10, 9, 10, 13},
    };
    for (const Case& c : cases) {
        Editor e(c.trimStart, 60);
        e.state.seek(c.time);
        e.state.chooseZoomFocus();
        e.state.placeAtTap(at(0.5, 0.5), picture);
        ASSERT_EQ(e.zooms().size(), 1) << c.name;
        EXPECT_DOUBLE_EQ(e.zooms().first().start, c.start) << c.name;
        EXPECT_DOUBLE_EQ(e.zooms().first().end, c.end) << c.name;
    }

    // At or past the trim end no zoom fits: nothing is added or saved and the prompt says why.
    for (double time : {60.0, 60.0 + 1e-9}) {
        Editor e(0, 59);
        e.state.seek(time);
        e.state.chooseZoomFocus();
        const qsizetype saves = e.host.saved.size();
        const int revision = e.state.revision();
        e.state.placeAtTap(at(0.5, 0.5), picture);
        EXPECT_TRUE(e.zooms().isEmpty());
        EXPECT_EQ(e.host.saved.size(), saves);
        EXPECT_EQ(e.state.revision(), revision);
        EXPECT_TRUE(e.state.placingZoom()) << "the placement stays pending";
        EXPECT_EQ(e.state.placementProblem(), "Move the playhead before the trim end to place a zoom.");

        e.state.seek(30);
        e.state.placeAtTap(at(0.5, 0.5), picture);
        EXPECT_EQ(e.zooms().size(), 1) << "placed once the playhead is back inside";
        EXPECT_TRUE(e.state.placementProblem().isEmpty());
    }
}

TEST(PreviewPlacement, ACueMovesAloneAndAMissingOneEntersPlacementWithoutASeek)
{
    Editor e;
    e.note(10, "First");
    e.note(20, "Second");
    const WalkthroughCue first = e.notes()[0];
    const WalkthroughCue second = e.notes()[1];
    e.state.seek(40);
    const int revision = e.state.revision();

    e.state.chooseZoomFocus();
    e.state.placeCue(second.id);
    EXPECT_EQ(e.state.placement(), second.id);
    EXPECT_FALSE(e.state.placingZoom()) << "the two placements exclude each other";
    EXPECT_DOUBLE_EQ(e.state.time(), 20.05) << "the preview shows the cue";
    e.state.placeAtTap(at(0.1, 0.9), picture);
    EXPECT_EQ(e.notes()[0], first) << "only that note moves";
    EXPECT_NEAR(e.notes()[1].x, 0.1, 1e-12);
    EXPECT_NEAR(e.notes()[1].y, 0.9, 1e-12);
    EXPECT_EQ(e.notes()[1].start, second.start);
    EXPECT_EQ(e.notes()[1].text, second.text);
    EXPECT_FALSE(e.state.placement().has_value());
    EXPECT_EQ(e.state.revision(), revision + 1) << "the preview rebuilds";

    e.state.seek(40);
    const QUuid gone = QUuid::createUuid();
    const QList<double> seeks = e.player.seeks;
    e.state.placeCue(gone);
    EXPECT_EQ(e.state.placement(), gone);
    EXPECT_EQ(e.player.seeks, seeks) << "nothing to show, no seek";
    EXPECT_EQ(e.state.time(), 40);
    const QList<WalkthroughCue> notes = e.notes();
    e.state.placeAtTap(at(0.5, 0.5), picture);
    EXPECT_EQ(e.notes(), notes);
    EXPECT_FALSE(e.state.placement().has_value());
}

TEST(PreviewPlacement, BarsCancelAndTabsLeaveEverythingUnchanged)
{
    Editor e;
    e.state.seek(10);
    e.state.chooseZoomFocus();
    const qsizetype saves = e.host.saved.size();
    for (QPointF bar : {QPointF(200, 10), QPointF(200, 262.5), QPointF(-1, 100), QPointF(qQNaN(), 100)})
        e.state.placeAtTap(bar, picture);
    EXPECT_TRUE(e.state.placingZoom()) << "a click in the bars keeps the placement";
    EXPECT_TRUE(e.zooms().isEmpty());

    e.state.cancelPlacement();
    EXPECT_FALSE(e.state.placingZoom());
    e.state.placeAtTap(at(0.5, 0.5), picture);
    EXPECT_TRUE(e.zooms().isEmpty()) << "after Cancel a click places nothing";

    e.state.chooseZoomFocus();
    e.state.selectInspector("zoom");
    EXPECT_TRUE(e.state.placingZoom()) << "a timeline lane keeps the placement";
    e.state.selectTab("clicks");
    EXPECT_FALSE(e.state.placingZoom()) << "a tab ends it";
    EXPECT_FALSE(e.state.placement().has_value());
    EXPECT_EQ(e.host.saved.size(), saves);
    EXPECT_FALSE(e.state.canUndo());
}

} // namespace
