// The inspector column as the user meets it: the title and page of each tab, the forms'
// entries, and the editor actions behind them.
#include "inspector_fakes.h"
#include "video_editor_fakes.h"

#include "recognition/intelligence_notes.h"
#include "recognition/intelligence_notes_view.h"
#include "timeline/click_effects_panel.h"
#include "timeline/timeline_content_view.h"
#include "timeline/video_timeline_view.h"
#include "timeline/zoom_panel.h"
#include "timeline/walkthrough_panel.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"
#include "video-editor/video_inspector_form_view.h"
#include "video-editor/video_inspector_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct Page {
    explicit Page(CaptureProject project = recordingOf(60))
    {
        auto ownHost = std::make_unique<InspectorEditorHost>();
        host = ownHost.get();
        auto ownPlayer = std::make_unique<FakePreviewPlayer>();
        player = ownPlayer.get();
        view = std::make_unique<VideoEditorView>(std::move(ownHost), std::move(ownPlayer), project);
        view->resize(1200, 900);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    VideoEditorState& state() const { return view->editor(); }
    VideoInspectorView& inspector() const { return *view->findChild<VideoInspectorView*>(); }
    // Chooses the tab as the tab bar does and gives its form.
    VideoInspectorForm* open(const QString& key) const
    {
        state().selectTab(key);
        auto* form = qobject_cast<VideoInspectorForm*>(inspector().pages().currentWidget());
        EXPECT_NE(form, nullptr) << key.toStdString();
        return form;
    }
    template <typename T>
    T* in(QWidget* form, const QString& name) const
    {
        T* child = form->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    bool shown(QWidget* w) const { return w->isVisibleTo(view.get()); }

    InspectorEditorHost* host = nullptr;
    FakePreviewPlayer* player = nullptr;
    std::unique_ptr<VideoEditorView> view;
};

QStringList sectionTitles(QWidget* form)
{
    QStringList titles;
    for (QGroupBox* box : form->findChildren<QGroupBox*>())
        titles.append(box->title());
    return titles;
}

TEST(VideoInspector, EachTabShowsItsTitleAndItsEntriesInOrder)
{
    Page page;
    EXPECT_EQ(page.inspector().findChild<QLabel*>("inspectorTitle")->text(), "Canvas & layout");
    EXPECT_EQ(page.inspector().pages().currentWidget()->objectName(), "page-video");

    struct Case {
        const char* key;
        const char* title;
        QStringList sections;
    };
    const Case cases[] = {
        {"walkthrough", "Walkthrough", {"", "Project"}},
        {"zoom", "Zoom", {"Focus attention", "", "Project"}},
        {"clicks", "Clicks", {"Recorded clicks", "", "Project"}},
        {"audio", "Audio", {"Audio", "Project"}},
        {"captions", "Captions", {"", "Project"}},
        {"notes", "Notes", {"", "Project"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QWidget* form = page.open(c.key);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(page.inspector().findChild<QLabel*>("inspectorTitle")->text(), c.title);
        EXPECT_EQ(sectionTitles(form), c.sections);
        EXPECT_EQ(page.in<QLabel>(form, "originalsNote")->text(), "Screen, camera, and audio originals are preserved.");
        EXPECT_EQ(page.in<QToolButton>(form, "revealProject")->text(), "Show in File Manager");
    }

    page.in<QToolButton>(page.open("audio"), "revealProject")->click();
    EXPECT_EQ(page.host->shownFiles, QStringList{"/captures/Talk.kelvoranrecording"});
}

TEST(VideoInspector, AudioShowsTheRecordedTracksMicrophoneFirst)
{
    struct Case {
        const char* name;
        bool microphone;
        bool system;
    };
    for (const Case c : {Case{"neither", false, false}, Case{"microphone", true, false}, Case{"computer", false, true},
                         Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        CaptureProject project = recordingOf(60);
        if (c.microphone)
            project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
        if (c.system)
            project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
        Page page(project);
        QWidget* form = page.open("audio");
        QWidget* mic = page.in<QWidget>(form, "microphoneBlock");
        QWidget* system = page.in<QWidget>(form, "systemBlock");
        EXPECT_EQ(page.shown(mic), c.microphone);
        EXPECT_EQ(page.shown(system), c.system);
        EXPECT_EQ(page.shown(page.in<QLabel>(form, "noAudio")), !c.microphone && !c.system);
        EXPECT_EQ(page.in<QLabel>(form, "noAudio")->text(), "No audio was recorded.");
        if (c.microphone && c.system) {
            EXPECT_LT(mic->mapTo(form, QPoint()).y(), system->mapTo(form, QPoint()).y());
        }
        EXPECT_EQ(page.in<QSlider>(form, "microphoneVolume")->accessibleName(), "Microphone volume");
        EXPECT_EQ(page.in<QSlider>(form, "systemVolume")->accessibleName(), "Computer audio volume");
    }
}

TEST(VideoInspector, VolumeFollowsTheDragAndCommitsAtItsEndAndAtEachKeyStep)
{
    CaptureProject project = recordingOf(60);
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
    Page page(project);
    QSlider* mic = page.in<QSlider>(page.open("audio"), "microphoneVolume");
    const int revision = page.state().revision();

    // Held: every position is written, nothing committed.
    mic->setSliderDown(true);
    mic->setValue(400);
    EXPECT_FLOAT_EQ(page.state().project().edits.microphoneVolume, 0.4f);
    EXPECT_FALSE(page.state().canUndo());
    EXPECT_EQ(page.state().revision(), revision);
    mic->setSliderDown(false);
    EXPECT_EQ(page.state().undoEdits().size(), 1);
    EXPECT_EQ(page.state().revision(), revision + 1);

    // Each arrow key is an edit of its own.
    mic->setFocus();
    QTest::keyClick(mic, Qt::Key_Left);
    QTest::keyClick(mic, Qt::Key_Left);
    EXPECT_FLOAT_EQ(page.state().project().edits.microphoneVolume, 0.39f);
    EXPECT_EQ(page.state().undoEdits().size(), 3);
    EXPECT_FLOAT_EQ(page.state().project().edits.systemVolume, 1.0f) << "the other track is untouched";

    // The slider shows what undo restores.
    page.state().undo();
    page.state().undo();
    EXPECT_EQ(mic->value(), 400);
    page.state().undo();
    EXPECT_EQ(mic->value(), 1000);
}

TEST(VideoInspector, RecordedClicksListEveryClickWithNotesOnlyInsideTheTrim)
{
    CaptureProject project = recordingOf(60);
    project.edits.start = 2;
    project.edits.end = 50;
    project.clicks = QList<RecordedClick>{
        {1.5, 0.1, 0.1, 1}, {2, 0.2, 0.2, 1}, {49.99, 0.3, 0.3, 1}, {50, 0.4, 0.4, 1}, {75.4, 0.5, 0.5, 1}};
    Page page(project);
    QWidget* form = page.open("clicks");
    EXPECT_EQ(page.in<QLabel>(form, "clickCount")->text(),
              "5 captured clicks. Add a highlight below even when no clicks were captured.");
    struct Row {
        const char* time;
        bool note;
    };
    const Row rows[] = {{"00:01", false}, {"00:02", true}, {"00:49", true}, {"00:50", false}, {"01:15", false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page.in<QToolButton>(form, QStringLiteral("clickTime-%1").arg(i))->text(), rows[i].time);
        EXPECT_EQ(page.in<QToolButton>(form, QStringLiteral("addNote-%1").arg(i))->isEnabled(), rows[i].note);
    }

    page.player->playing = true;
    page.in<QToolButton>(form, "clickTime-2")->click();
    EXPECT_FALSE(page.player->playing);
    EXPECT_DOUBLE_EQ(page.state().time(), 49.99);
    EXPECT_FALSE(page.state().showingNote());

    // A second note starts empty, wherever the first one was left.
    page.state().setNoteText(QStringLiteral("left over"));
    page.player->playing = true;
    page.in<QToolButton>(form, "addNote-1")->click();
    EXPECT_FALSE(page.player->playing);
    EXPECT_EQ(page.state().pendingNote(), (RecordedClick{2, 0.2, 0.2, 1}));
    EXPECT_TRUE(page.state().noteText().isEmpty());
    EXPECT_DOUBLE_EQ(page.state().time(), 2);
    EXPECT_TRUE(page.state().showingNote());
    EXPECT_FALSE(page.state().canUndo()) << "opening the sheet changes no edit";

    // Trimming follows in place.
    CaptureProject trimmed = page.state().project();
    trimmed.edits.end = 60;
    page.state().setProject(trimmed);
    EXPECT_TRUE(page.in<QToolButton>(form, "addNote-3")->isEnabled());
}

TEST(VideoInspector, NoRecordedClicksStillOffersEffectsAndClickOverlays)
{
    Page page;
    QWidget* form = page.open("clicks");
    EXPECT_TRUE(page.in<QLabel>(form, "clickCount")->text().startsWith("0 captured clicks."));
    EXPECT_EQ(form->findChild<QToolButton*>("clickTime-0"), nullptr);
    EXPECT_TRUE(page.shown(page.in<ClickEffectsControls>(form, QString())));
    EXPECT_NE(form->findChild<WalkthroughControls*>("clickHighlights"), nullptr);
    EXPECT_EQ(form->findChild<WalkthroughControls*>("walkthroughLabels"), nullptr);
    EXPECT_NE(page.open("walkthrough")->findChild<WalkthroughControls*>("walkthroughLabels"), nullptr);
}

TEST(VideoInspector, TurningClickEffectsOnStoresTheWholeDefaultRecord)
{
    Page page;
    ASSERT_FALSE(page.state().project().edits.clickEffects);
    QCheckBox* show = nullptr;
    for (QCheckBox* box : page.open("clicks")->findChildren<QCheckBox*>())
        if (box->text() == "Show mouse clicks")
            show = box;
    ASSERT_NE(show, nullptr);
    const int revision = page.state().revision();
    show->click();
    ClickEffects expected;
    expected.enabled = true;
    EXPECT_EQ(page.state().project().edits.clickEffects, expected);
    EXPECT_EQ(page.state().undoEdits().size(), 1);
    EXPECT_EQ(page.state().revision(), revision + 1);
    EXPECT_EQ(page.host->saved.last().edits.clickEffects, expected);

    page.state().undo();
    EXPECT_FALSE(page.state().project().edits.clickEffects);
    EXPECT_FALSE(show->isChecked()) << "the control shows the undone value";
    EXPECT_EQ(page.state().undoEdits().size(), 0);
    EXPECT_EQ(page.state().redoEdits().size(), 1) << "showing the undone value commits nothing";
}

TEST(VideoInspector, ZoomFocusCanBeChosenUntilTheTrimEnd)
{
    CaptureProject project = recordingOf(60);
    project.edits.end = 45;
    Page page(project);
    QToolButton* choose = page.in<QToolButton>(page.open("zoom"), "chooseZoomFocus");
    EXPECT_EQ(choose->text(), "Choose zoom focus in preview");
    for (const auto& [time, enabled] :
         {std::pair{45.0, false}, std::pair{45.0 - 1.0 / 60, true}, std::pair{50.0, false}, std::pair{0.0, true}}) {
        SCOPED_TRACE(time);
        page.state().seek(time);
        EXPECT_EQ(choose->isEnabled(), enabled);
    }

    page.state().placeCue(QUuid::createUuid());
    page.player->playing = true;
    choose->click();
    EXPECT_FALSE(page.player->playing);
    EXPECT_TRUE(page.state().placingZoom());
    EXPECT_FALSE(page.state().placement());
    EXPECT_FALSE(page.state().canUndo());
}

TEST(VideoInspector, AZoomAddedInTheFormIsOneUndoStepAndShowsInTheTimeline)
{
    Page page;
    page.state().seek(20);
    auto* zoom = page.open("zoom")->findChild<ZoomControls*>();
    ASSERT_NE(zoom, nullptr);
    const int revision = page.state().revision();
    zoom->addAtPlayhead();
    ASSERT_EQ(page.state().project().edits.zoomMarkers.value_or(QList<ZoomMarker>{}).size(), 1);
    EXPECT_DOUBLE_EQ(page.state().project().edits.zoomMarkers->first().start, 20);
    EXPECT_EQ(page.state().undoEdits().size(), 1);
    EXPECT_EQ(page.state().revision(), revision + 1);
    auto* lanes = page.view->timeline().findChild<TimelineContentView*>();
    ASSERT_NE(lanes, nullptr);
    EXPECT_EQ(lanes->scene().project.edits.zoomMarkers, page.state().project().edits.zoomMarkers);

    page.state().undo();
    EXPECT_FALSE(page.state().project().edits.zoomMarkers.value_or(QList<ZoomMarker>{}).size());
    EXPECT_EQ(lanes->scene().project.edits.zoomMarkers, page.state().project().edits.zoomMarkers);
}

TEST(VideoInspector, PlacingACueSeeksIntoItAndAGoneCueStillEntersPlacement)
{
    CaptureProject project = recordingOf(60);
    WalkthroughCue cue(12, 15, QStringLiteral("Choose Next"), false);
    project.edits.walkthrough = QList<WalkthroughCue>{cue};
    Page page(project);
    page.state().chooseZoomFocus();
    page.player->playing = true;
    page.state().placeCue(cue.id);
    EXPECT_FALSE(page.player->playing);
    EXPECT_DOUBLE_EQ(page.state().time(), 12.05);
    EXPECT_EQ(page.state().placement(), cue.id);
    EXPECT_FALSE(page.state().placingZoom());

    const QUuid gone = QUuid::createUuid();
    const qsizetype seeks = page.player->seeks.size();
    page.state().placeCue(gone);
    EXPECT_EQ(page.state().placement(), gone);
    EXPECT_EQ(page.player->seeks.size(), seeks) << "no seek for a cue that is gone";
    EXPECT_DOUBLE_EQ(page.state().time(), 12.05);
    EXPECT_EQ(page.state().project().edits.walkthrough->size(), 1);
    EXPECT_FALSE(page.state().canUndo());
}

TEST(VideoInspector, TheWalkthroughPanelsPositionButtonStartsPlacement)
{
    CaptureProject project = recordingOf(60);
    WalkthroughCue cue(30, 33, QStringLiteral("Open settings"), false);
    project.edits.walkthrough = QList<WalkthroughCue>{cue};
    Page page(project);
    QWidget* form = page.open("walkthrough");
    auto* position = form->findChild<QAbstractButton*>("positionInPreview");
    ASSERT_NE(position, nullptr);
    position->click();
    EXPECT_EQ(page.state().placement(), cue.id);
    EXPECT_DOUBLE_EQ(page.state().time(), 30.05);
    // The timeline's lanes choose a panel without ending the placement; the tab bar ends it.
    page.state().selectInspector(QStringLiteral("zoom"));
    EXPECT_EQ(page.state().placement(), cue.id);
    page.state().selectTab(QStringLiteral("walkthrough"));
    EXPECT_FALSE(page.state().placement());
}

TEST(VideoInspector, NotesDraftFromTheCaptionTexts)
{
    CaptureProject withCaptions = recordingOf(60);
    withCaptions.edits.captions = QList<VideoCaption>{{0, 2, QStringLiteral("Welcome to")},
                                                      {2, 4, QStringLiteral("")},
                                                      {4, 6, QStringLiteral("the demo.")}};
    struct Case {
        const char* name;
        CaptureProject project;
        QString source;
    };
    CaptureProject emptyList = recordingOf(60);
    emptyList.edits.captions = QList<VideoCaption>{};
    for (const Case& c : {Case{"captions", withCaptions, "Welcome to  the demo."}, Case{"none", recordingOf(60), ""},
                          Case{"empty list", emptyList, ""}}) {
        SCOPED_TRACE(c.name);
        Page page(c.project);
        EXPECT_EQ(page.state().notesSource(), c.source);
        auto* notes = page.open("notes")->findChild<IntelligenceNotesView*>();
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->notes().source(), c.source);
        EXPECT_NE(notes->findChild<QCheckBox*>(), nullptr) << "the panel offers its opt-in";
    }

    // Captions made later reach the panel.
    Page page;
    auto* notes = page.open("notes")->findChild<IntelligenceNotesView*>();
    CaptureProject captioned = page.state().project();
    captioned.edits.captions = QList<VideoCaption>{{0, 2, QStringLiteral("Hello")}};
    page.state().setProject(captioned);
    EXPECT_EQ(notes->notes().source(), "Hello");
}

TEST(VideoInspector, AnAppliedTitleIsSavedWithoutAnUndoStepOrARebuild)
{
    CaptureProject project = recordingOf(60);
    project.edits.captions = QList<VideoCaption>{{0, 2, QStringLiteral("Invoice 42 from ACME")}};
    Page page(project);
    page.host->consent.setEnabled(true);
    auto* notes = page.open("notes")->findChild<IntelligenceNotesView*>();
    ASSERT_NE(notes, nullptr);
    notes->notes().setKind(QStringLiteral("title"));
    notes->notes().generate();
    page.host->model.answer(QStringLiteral("ACME invoice 42"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notes->notes().busy(); }));
    const int revision = page.state().revision();
    const qsizetype saves = page.host->saved.size();
    notes->notes().useAsCaptureName();
    EXPECT_EQ(page.state().project().name, "ACME invoice 42");
    ASSERT_EQ(page.host->saved.size(), saves + 1);
    EXPECT_EQ(page.host->saved.last().name, "ACME invoice 42");
    EXPECT_FALSE(page.state().canUndo());
    EXPECT_EQ(page.state().revision(), revision);
    EXPECT_EQ(page.view->findChild<QLineEdit*>("name")->text(), "ACME invoice 42");
}

TEST(VideoInspector, WithoutTextToolsTheNotesTabSaysSo)
{
    auto ownHost = std::make_unique<InspectorEditorHost>();
    ownHost->offersTextTools = false;
    VideoEditorView view(std::move(ownHost), std::make_unique<FakePreviewPlayer>(), recordingOf(10));
    view.editor().selectTab(QStringLiteral("notes"));
    EXPECT_EQ(view.findChild<IntelligenceNotesView*>(), nullptr);
    ASSERT_NE(view.findChild<QLabel*>("notesUnavailable"), nullptr);
    EXPECT_EQ(view.findChild<QLabel*>("notesUnavailable")->text(), "Notes are not available in this version.");
}

} // namespace
