// The editor page as a user meets it: the header, the tab bar, the three shapes of the
// layout, the preview-size handle and the row above the timeline.
#include "video_editor_fakes.h"

#include "timeline/video_timeline_view.h"
#include "video-editor/preview_size_handle_view.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"

#include "support/pipe_trap.h"
#include "support/shown_text.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>
#include "widgets/editor_action_style.h"
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct Page {
    explicit Page(CaptureProject project = recordingOf(60), double fraction = 0.6)
    {
        auto ownHost = std::make_unique<FakeVideoEditorHost>();
        ownHost->fraction = fraction;
        host = ownHost.get();
        auto ownPlayer = std::make_unique<FakePreviewPlayer>();
        player = ownPlayer.get();
        view = std::make_unique<VideoEditorView>(std::move(ownHost), std::move(ownPlayer), project,
                                                 [this](bool expanded) { expansions.append(expanded); });
        view->resize(1200, 900);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    VideoEditorState& state() const { return view->editor(); }
    QAbstractButton* button(const QString& name) const
    {
        QAbstractButton* b = view->button(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    bool shown(QWidget* w) const { return w->isVisibleTo(view.get()); }

    FakeVideoEditorHost* host = nullptr;
    FakePreviewPlayer* player = nullptr;
    QList<bool> expansions;
    std::unique_ptr<VideoEditorView> view;
};

TEST(VideoEditorView, HeaderFollowsTheState)
{
    Page page;
    EXPECT_TRUE(page.state().appeared()) << "showing the page is appearing";
    EXPECT_FALSE(page.shown(page.button("editStepGuide"))) << "no guide was recorded";
    EXPECT_FALSE(page.shown(page.button("showExport")));
    EXPECT_FALSE(page.shown(page.button("cancelExport")));
    EXPECT_FALSE(page.button("export")->isEnabled()) << "disabled while the preview loads";
    EXPECT_FALSE(page.button("undo")->isEnabled());
    EXPECT_FALSE(page.button("redo")->isEnabled());
    EXPECT_EQ(page.view->findChild<QLabel*>("keptDuration")->text(), "01:00 to export");

    page.state().setLoading(false);
    EXPECT_TRUE(page.button("export")->isEnabled());
    page.state().setExporting(true);
    EXPECT_FALSE(page.shown(page.button("export")));
    EXPECT_TRUE(page.shown(page.button("cancelExport")));
    EXPECT_TRUE(page.host->exporting);
    page.state().setExporting(false);
    page.state().setExportURL(QStringLiteral("/tmp/Talk.mp4"));
    ASSERT_TRUE(page.shown(page.button("showExport")));
    EXPECT_EQ(page.button("showExport")->text(), "Show in File Manager");
    page.button("showExport")->click();
    EXPECT_EQ(page.host->shownFiles, QStringList{"/tmp/Talk.mp4"});
    page.button("back")->click();
    EXPECT_EQ(page.host->left, 1);
}

TEST(VideoEditorView, TheExportsPathShowsAsWrittenInItsTip)
{
    // The path is the user's typing: it may look like HTML, and then names a file.
    QTemporaryDir folder;
    PipeTrap trap(folder.filePath("trap"));
    ASSERT_TRUE(trap.made());
    const QString paths[] = {
        "/exports/<img src=\"" + folder.filePath("trap") + "\">.mp4",
        "/exports/<b>x</b>.mp4",
        "/exports/Tom & \"Jerry\".mp4",
    };
    Page page;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        page.state().setExportURL(path);
        QAbstractButton* reveal = page.button("showExport");
        ASSERT_TRUE(page.shown(reveal));
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), reveal->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(reveal, &help);
        EXPECT_EQ(shownToolTip(), path);
        QToolTip::hideText();
    }
    EXPECT_FALSE(trap.opened());
}

TEST(VideoEditorView, StepGuideButton)
{
    CaptureProject project = recordingOf(60);
    project.guideBookmark = QByteArray("/home/me/Guides/Setup.kelvguide");
    Page page(project);
    QAbstractButton* guide = page.button("editStepGuide");
    ASSERT_TRUE(page.shown(guide));
    EXPECT_EQ(guide->toolTip(), "Open the editable guide captured with this recording");
    page.state().setExporting(true);
    EXPECT_FALSE(guide->isEnabled());
    page.state().setExporting(false);
    guide->click();
    EXPECT_EQ(page.host->guidesShown, 1);
}

TEST(VideoEditorView, NameFieldRenamesAndReturnSaves)
{
    Page page;
    auto* name = page.view->findChild<QLineEdit*>("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Talk");
    EXPECT_EQ(name->placeholderText(), "Name");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Demo");
    EXPECT_EQ(page.state().project().name, "Demo");
    EXPECT_TRUE(page.host->saved.isEmpty());
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(page.host->saved.size(), 1);
    EXPECT_EQ(page.host->saved[0].name, "Demo");
    EXPECT_TRUE(page.state().undoEdits().isEmpty());
}

TEST(VideoEditorView, TabBarSelectsAndReadsSelected)
{
    Page page;
    QAbstractButton* video = page.button("tab-video");
    QAbstractButton* zoom = page.button("tab-zoom");
    const QStringList titles{"Video", "Walkthrough", "Zoom", "Clicks", "Audio", "Captions", "AI notes"};
    for (const QString& title : titles) {
        bool found = false;
        for (QToolButton* b : page.view->findChildren<QToolButton*>())
            found = found || b->text() == title;
        EXPECT_TRUE(found) << title.toStdString();
    }
    auto selected = [](QAbstractButton* b) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        return a && a->role() == QAccessible::PageTab && a->state().selected;
    };
    auto drawnSelected = [](QAbstractButton* b) {
        auto* style = qobject_cast<EditorActionStyle*>(b->style());
        return style && style->selected();
    };
    EXPECT_TRUE(selected(video));
    EXPECT_TRUE(drawnSelected(video));
    EXPECT_FALSE(selected(zoom));

    page.state().setPlacingZoom(true);
    zoom->click();
    EXPECT_EQ(page.state().inspector(), "zoom");
    EXPECT_FALSE(page.state().placingZoom()) << "a tab abandons a pending placement";
    EXPECT_TRUE(selected(zoom));
    EXPECT_TRUE(drawnSelected(zoom));
    EXPECT_FALSE(selected(video));
    EXPECT_FALSE(drawnSelected(video));

    page.button("toggleInspector")->click();
    EXPECT_FALSE(page.shown(&page.view->inspectorColumn()));
    EXPECT_TRUE(selected(zoom)) << "the tab stays the chosen one";
    EXPECT_FALSE(drawnSelected(zoom)) << "but is not drawn as open";
    zoom->click();
    EXPECT_TRUE(page.shown(&page.view->inspectorColumn())) << "a tab reopens the inspector";
}

TEST(VideoEditorView, ThreeShapes)
{
    Page page;
    QWidget& handle = page.view->previewSizeHandle();
    QWidget& timeline = page.view->timelineArea();
    QWidget& inspector = page.view->inspectorColumn();
    QWidget* tabs = page.view->findChild<QWidget*>("inspectorTabs");
    EXPECT_TRUE(page.shown(&handle));
    EXPECT_TRUE(page.shown(&timeline));
    EXPECT_TRUE(page.shown(&inspector));
    const int h = page.view->mainHeight();
    EXPECT_EQ(page.view->split().height(), qRound(page.state().previewHeight(h)));
    EXPECT_EQ(handle.geometry().top(), page.view->split().geometry().bottom() + 1);
    EXPECT_EQ(handle.height(), 24);
    EXPECT_GE(inspector.width(), 300);
    EXPECT_LE(inspector.width(), 380);

    page.button("toggleTimeline")->click();
    EXPECT_FALSE(page.shown(&handle));
    EXPECT_FALSE(page.shown(&timeline));
    EXPECT_EQ(page.view->split().height(), page.view->mainHeight()) << "the split view takes the whole height";
    page.button("toggleTimeline")->click();

    page.button("toggleInspector")->click();
    QAbstractButton* expand = page.button("expandPreview");
    EXPECT_EQ(expand->text(), "Expand preview");
    EXPECT_EQ(expand->accessibleName(), "Expand video preview");
    expand->click();
    EXPECT_EQ(page.expansions, QList<bool>{true});
    EXPECT_EQ(expand->text(), "Back to editor");
    EXPECT_EQ(expand->accessibleName(), "Restore editor panels");
    EXPECT_FALSE(page.shown(tabs));
    EXPECT_FALSE(page.shown(&handle));
    EXPECT_FALSE(page.shown(&timeline));
    EXPECT_FALSE(page.shown(&inspector));
    ASSERT_TRUE(page.shown(page.button("toggleTimeline"))) << "kept while expanded";
    EXPECT_FALSE(page.button("toggleTimeline")->isEnabled());
    EXPECT_FALSE(page.button("toggleInspector")->isEnabled());
    EXPECT_TRUE(expand->isEnabled());

    QTest::keyClick(page.view.get(), Qt::Key_Escape);
    EXPECT_EQ(page.expansions, (QList<bool>{true, false}));
    EXPECT_TRUE(page.shown(&timeline));
    EXPECT_FALSE(page.shown(&inspector)) << "the hidden inspector stays hidden";
    QTest::keyClick(page.view.get(), Qt::Key_Escape);
    EXPECT_EQ(page.expansions.size(), 2) << "Escape does nothing unless expanded";
}

TEST(VideoEditorView, HandleDragsResetsAndSteps)
{
    Page page;
    page.state().selectTab(QStringLiteral("zoom"));
    PreviewSizeHandleView& handle = page.view->previewSizeHandle();
    const int splitBefore = page.view->split().height();
    const QPoint middle(handle.width() / 2, 12);
    QTest::mousePress(&handle, Qt::LeftButton, {}, middle);
    QMouseEvent move(QEvent::MouseMove, QPointF(middle.x(), middle.y() + 60),
                     handle.mapToGlobal(QPointF(middle.x(), middle.y() + 60)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&handle, &move);
    EXPECT_GT(page.state().previewFraction(), 0.6) << "dragging down enlarges the preview";
    EXPECT_EQ(page.view->split().height(), splitBefore + 60);
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, middle);
    EXPECT_FALSE(page.state().resizing());
    QTest::mouseDClick(&handle, Qt::LeftButton, {}, middle);
    EXPECT_DOUBLE_EQ(page.state().previewFraction(), 0.6);

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&handle);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), "Preview size");
    EXPECT_EQ(a->text(QAccessible::Value), "60 percent");
    EXPECT_EQ(a->childCount(), 0);
    ASSERT_NE(a->valueInterface(), nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    a->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(a->text(QAccessible::Value), "54 percent");
    EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 54);
    a->valueInterface()->setCurrentValue(90);
    EXPECT_EQ(a->text(QAccessible::Value), "60 percent") << "a value set outright takes one step towards it";
    EXPECT_EQ(page.host->fraction, page.state().previewFraction()) << "the size is stored";
}

TEST(VideoEditorView, UndoAndRedoButtonsAndTheTimeline)
{
    Page page;
    page.state().pauseAndSeek(20);
    EXPECT_EQ(page.view->timeline().time(), 20);
    page.view->timeline().splitAtPlayhead();
    ASSERT_EQ(page.state().project().edits.splitPoints, QList<double>{20});
    EXPECT_EQ(page.host->saved.size(), 1) << "the timeline's edit is committed and saved";
    EXPECT_EQ(page.state().revision(), 1);
    ASSERT_TRUE(page.button("undo")->isEnabled());
    page.button("undo")->click();
    EXPECT_FALSE(page.state().project().edits.splitPoints.has_value()
                 && !page.state().project().edits.splitPoints->isEmpty());
    EXPECT_TRUE(page.view->timeline().sections().size() == 1) << "the timeline shows the restored edits";
    ASSERT_TRUE(page.button("redo")->isEnabled());
    page.button("redo")->click();
    EXPECT_EQ(page.view->timeline().sections().size(), 2);
    EXPECT_EQ(page.host->saved.last().edits.splitPoints, QList<double>{20});
}

TEST(VideoEditorView, HidingThePageCommitsAndRestoresTheSidebar)
{
    Page page;
    page.state().setExpandedPreview(true);
    page.player->playing = true;
    page.view->hide();
    EXPECT_EQ(page.expansions, (QList<bool>{true, false}));
    EXPECT_FALSE(page.player->playing);
    EXPECT_EQ(page.host->saved.size(), 1);
    page.view->show();
    EXPECT_TRUE(page.state().appeared());
}

TEST(VideoEditorView, OpensOnARecordingWhoseFilesAreGone)
{
    CaptureProject project = recordingOf(12);
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    Page page(project);
    EXPECT_EQ(page.view->timeline().folder(), page.host->folder);
    EXPECT_EQ(page.view->findChild<QLabel*>("keptDuration")->text(), "00:12 to export");
    EXPECT_TRUE(page.host->errors.isEmpty());
}

} // namespace
