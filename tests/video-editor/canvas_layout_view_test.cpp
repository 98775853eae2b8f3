// The "video" page of the inspector as a user meets it: the sub-tabs, the format, the layout
// grid and its markers, and the framing controls following the playhead.
#include "video_editor_fakes.h"

#include "video-editor/canvas_layout_view.h"
#include "video-editor/video_editor_state.h"
#include "widgets/segmented_picker_view.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

CaptureProject withCamera()
{
    CaptureProject project = recordingOf(60);
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    return project;
}

struct Page {
    explicit Page(CaptureProject project = withCamera()) : state(host, player, std::move(project)), view(state)
    {
        state.appear();
        view.resize(330, 700);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    template <typename T>
    T* find(const QString& name) const
    {
        T* w = view.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    bool shown(const QString& name) const
    {
        QWidget* w = view.findChild<QWidget*>(name);
        return w && w->isVisibleTo(&view);
    }
    SegmentedPickerView* tabs() const { return find<SegmentedPickerView>("canvasTab"); }
    void tab(const QString& value) const { tabs()->segment(value)->click(); }
    // The marker menu as it opens.
    QMenu& markers()
    {
        QMenu& menu = view.markerMenu();
        emit menu.aboutToShow();
        return menu;
    }
    QString text(const QString& name) const { return find<QLabel>(name)->text(); }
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
    CanvasLayoutView view;
};

QStringList titles(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out.append(a->text());
    return out;
}

TEST(CanvasLayoutView, WithoutACameraOnlyCanvasAndScreen)
{
    Page page(recordingOf(60));
    EXPECT_NE(page.tabs()->segment("canvas"), nullptr);
    EXPECT_NE(page.tabs()->segment("screen"), nullptr);
    EXPECT_EQ(page.tabs()->segment("camera"), nullptr);
    EXPECT_TRUE(page.shown("canvasFormat"));
    EXPECT_TRUE(page.shown("showOriginal"));
    EXPECT_EQ(page.find<QAbstractButton>("showOriginal")->text(), "Show original in File Manager");
    EXPECT_FALSE(page.shown("layoutGrid"));
    EXPECT_FALSE(page.shown("layoutMarkers"));

    page.find<QAbstractButton>("showOriginal")->click();
    EXPECT_EQ(page.host.shownFiles, QStringList{page.host.folder});

    page.tab("screen");
    EXPECT_FALSE(page.shown("canvasFormat"));
    EXPECT_TRUE(page.shown("framingControls"));
    EXPECT_FALSE(page.shown("cameraOverlay")) << "the overlay belongs to the camera tab";
}

TEST(CanvasLayoutView, FormatPickerListsTheFormatsAndCommits)
{
    Page page;
    auto* format = page.find<QComboBox>("canvasFormat");
    QStringList shown;
    for (int i = 0; i < format->count(); ++i)
        shown.append(format->itemText(i));
    EXPECT_EQ(shown, (QStringList{"Freeform", "9:16 • Vertical", "16:9 • Wide", "1:1 • Square", "4:5 • Feed"}));
    const int revision = page.state.revision();
    format->setCurrentIndex(3);
    emit format->activated(3);
    EXPECT_EQ(page.state.project().edits.format, CaptureFormat::square);
    EXPECT_EQ(page.state.revision(), revision + 1);
    page.state.undo();
    EXPECT_EQ(format->currentIndex(), 0) << "undo shows the format again";
}

TEST(CanvasLayoutView, LayoutGridFollowsThePlayheadAndSetsTheLayoutThere)
{
    Page page;
    page.edit([](VideoEdits& e) { e.cues = {LayoutCue(0, CameraLayout::screen), LayoutCue(12, CameraLayout::split)}; });
    auto button = [&](CameraLayout l) { return page.find<QAbstractButton>("layout-" + l.rawValue()); };
    EXPECT_TRUE(button(CameraLayout::screen)->isChecked());
    EXPECT_FALSE(button(CameraLayout::split)->isChecked());
    page.state.seek(15);
    EXPECT_TRUE(button(CameraLayout::split)->isChecked()) << "the playhead moved into the split section";
    EXPECT_FALSE(button(CameraLayout::screen)->isChecked());
    auto selected = [](QAbstractButton* b) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        return a && a->state().selected;
    };
    EXPECT_TRUE(selected(button(CameraLayout::split))) << "read as the selected layout";
    EXPECT_FALSE(selected(button(CameraLayout::screen)));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button(CameraLayout::split))->text(QAccessible::Name), "Split");

    page.state.seek(30);
    QTest::mouseClick(button(CameraLayout::pip), Qt::LeftButton);
    EXPECT_EQ(page.state.project().edits.layout(30), CameraLayout::pip);
    EXPECT_TRUE(button(CameraLayout::pip)->isChecked());
    QTest::mouseClick(button(CameraLayout::pip), Qt::LeftButton);
    EXPECT_TRUE(button(CameraLayout::pip)->isChecked()) << "clicking the layout in force keeps it chosen";
    EXPECT_EQ(page.state.project().edits.cues.size(), 3) << "the second click replaced the first";
}

TEST(CanvasLayoutView, MarkerMenuHasASubmenuPerCue)
{
    Page page;
    page.edit([](VideoEdits& e) { e.cues.clear(); });
    auto* markers = page.find<QToolButton>("layoutMarkers");
    EXPECT_EQ(markers->text(), "Layout markers (0)");
    EXPECT_TRUE(page.markers().actions().isEmpty());

    page.edit([](VideoEdits& e) { e.cues = {LayoutCue(0, CameraLayout::screen), LayoutCue(12, CameraLayout::split)}; });
    EXPECT_EQ(markers->text(), "Layout markers (2)");
    QMenu& menu = page.markers();
    ASSERT_EQ(titles(menu.actions()), (QStringList{"00:00 · Screen", "00:12 · Split"}));
    EXPECT_EQ(titles(menu.actions()[0]->menu()->actions()), QStringList{"Go to marker"}) << "the opening cue stays";
    QMenu* split = menu.actions()[1]->menu();
    ASSERT_EQ(titles(split->actions()), (QStringList{"Go to marker", "Remove marker"}));

    page.player.playing = true;
    split->actions()[0]->trigger();
    EXPECT_EQ(page.state.time(), 12);
    EXPECT_FALSE(page.player.playing) << "Go to marker pauses";

    const int revision = page.state.revision();
    split->actions()[1]->trigger();
    EXPECT_EQ(page.state.project().edits.cues.size(), 1);
    EXPECT_EQ(page.state.revision(), revision + 1) << "the preview rebuilds";
    EXPECT_EQ(markers->text(), "Layout markers (1)");
    EXPECT_EQ(titles(page.markers().actions()), QStringList{"00:00 · Screen"});
}

TEST(CanvasLayoutView, FramingControlsFollowTheLayoutAtThePlayhead)
{
    Page page;
    page.edit([](VideoEdits& e) {
        e.cues = {LayoutCue(0, CameraLayout::pip), LayoutCue(30, CameraLayout::split)};
        e.screenFraming = QMap<QString, VideoFraming>{{"pip", VideoFraming{false, 1.605, -0.5, 0}},
                                                      {"split", VideoFraming{true, 3, 1, 0.25}}};
    });
    page.tab("screen");
    EXPECT_EQ(page.state.canvasTab(), "screen");
    EXPECT_EQ(page.text("framingLayout"), "Layout: Picture in picture");
    EXPECT_EQ(page.text("framingZoomValue"), "160%");
    EXPECT_EQ(page.text("framingAcrossValue"), "-50%");
    EXPECT_EQ(page.text("framingVerticalValue"), "0%");
    EXPECT_EQ(page.find<SegmentedPickerView>("framingScale")->value(), "fit");

    page.state.seek(40);
    EXPECT_EQ(page.text("framingLayout"), "Layout: Split");
    EXPECT_EQ(page.text("framingZoomValue"), "300%");
    EXPECT_EQ(page.find<SegmentedPickerView>("framingScale")->value(), "fill");
    EXPECT_EQ(page.find<QSlider>("framingAcross")->value(), page.find<QSlider>("framingAcross")->maximum());

    // A key step writes and commits; the other layout's framing stays.
    auto* vertical = page.find<QSlider>("framingVertical");
    vertical->setFocus();
    const qsizetype steps = page.state.undoEdits().size();
    QTest::keyClick(vertical, Qt::Key_Right);
    const double y = page.state.framing(false, "split").y;
    EXPECT_GT(y, 0.25);
    EXPECT_EQ(page.state.undoEdits().size(), steps + 1);
    EXPECT_EQ(page.state.framing(false, "pip"), (VideoFraming{false, 1.605, -0.5, 0}));

    page.find<SegmentedPickerView>("framingScale")->segment("fit")->click();
    EXPECT_FALSE(page.state.framing(false, "split").fill);
    EXPECT_EQ(page.state.undoEdits().size(), steps + 2);

    page.find<QAbstractButton>("resetFraming")->click();
    EXPECT_EQ(page.state.framing(false, "split"), VideoFraming());
    EXPECT_EQ(page.text("framingZoomValue"), "100%");
    page.state.undo();
    EXPECT_EQ(page.state.framing(false, "split").y, y) << "undo shows the framing again";
    EXPECT_EQ(page.text("framingVerticalValue"), QString::number(int(y * 100)) + "%");
}

TEST(CanvasLayoutView, SliderDragWritesAtOnceAndCommitsAtRelease)
{
    Page page;
    page.tab("camera");
    auto* zoom = page.find<QSlider>("framingZoom");
    const qsizetype steps = page.state.undoEdits().size();
    zoom->setSliderDown(true);
    zoom->setSliderPosition(zoom->minimum() + (zoom->maximum() - zoom->minimum()) / 3);
    EXPECT_NEAR(page.state.framing(true, "screen").zoom, 2, 0.01) << "written while dragging";
    EXPECT_EQ(page.text("framingZoomValue"), "200%");
    EXPECT_EQ(page.state.undoEdits().size(), steps) << "nothing committed while dragging";
    zoom->setSliderDown(false);
    EXPECT_EQ(page.state.undoEdits().size(), steps + 1);
    EXPECT_FALSE(page.state.project().edits.screenFraming.has_value()) << "the camera tab frames the camera";
}

TEST(CanvasLayoutView, CameraTabOverlaySizeCornerAndMirror)
{
    Page page;
    page.edit([](VideoEdits& e) { e.cues = {LayoutCue(0, CameraLayout::pip, 0), LayoutCue(20, CameraLayout::pip, 1)}; });
    page.tab("camera");
    EXPECT_TRUE(page.shown("cameraOverlay"));
    EXPECT_EQ(page.text("cameraSizeValue"), "28%");
    auto* corner = page.find<QComboBox>("cameraCorner");
    EXPECT_EQ(corner->currentText(), "Top left");
    page.state.seek(25);
    EXPECT_EQ(corner->currentText(), "Top right");

    page.state.seek(40);
    corner->setCurrentIndex(3);
    emit corner->activated(3);
    EXPECT_EQ(page.state.project().edits.cameraCornerAt(40), 3);
    EXPECT_EQ(page.state.project().edits.cameraCornerAt(30), 1);
    EXPECT_EQ(page.state.project().edits.layout(40), CameraLayout::pip);

    auto* mirror = page.find<QCheckBox>("mirrorCamera");
    EXPECT_TRUE(mirror->isChecked());
    const int revision = page.state.revision();
    mirror->click();
    EXPECT_FALSE(page.state.project().edits.mirrorCamera);
    EXPECT_EQ(page.state.revision(), revision + 1);

    auto* size = page.find<QSlider>("cameraSize");
    size->setFocus();
    const qsizetype steps = page.state.undoEdits().size();
    QTest::keyClick(size, Qt::Key_PageUp);
    EXPECT_GT(page.state.project().edits.cameraSize, 0.28);
    EXPECT_EQ(page.state.undoEdits().size(), steps + 1);
}

} // namespace
