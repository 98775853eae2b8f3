// The editor's canvas and layout actions: layout cues at the playhead, their removal, and
// the framing kept per layout.
#include "video_editor_fakes.h"

#include "video-editor/video_editor_state.h"

#include <gtest/gtest.h>

namespace {

CaptureProject withCamera(double duration = 60)
{
    CaptureProject project = recordingOf(duration);
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    return project;
}

struct Editor {
    explicit Editor(CaptureProject project = withCamera()) : state(host, player, std::move(project))
    {
        state.appear();
    }
    const VideoEdits& edits() const { return state.project().edits; }
    void cues(QList<LayoutCue> cues)
    {
        CaptureProject p = state.project();
        p.edits.cues = std::move(cues);
        state.setProject(p);
        state.commit();
    }

    FakeVideoEditorHost host;
    FakePreviewPlayer player;
    VideoEditorState state;
};

TEST(CanvasLayoutActions, LayoutAtPlayheadReplacesCuesWithinATenthOfASecond)
{
    struct Case {
        const char* name;
        double first;
        double second;
        qsizetype cues; // besides the opening cue at 0
    };
    const QList<Case> cases{
        {"twice at one time", 5, 5, 1},
        {"5.05 after a cue at 5.0", 5, 5.05, 1},
        {"0.2 apart", 5, 5.2, 2},
    };
    for (const Case& c : cases) {
        Editor e;
        e.state.seek(c.first);
        e.state.setLayoutAtPlayhead(CameraLayout::pip);
        e.state.seek(c.second);
        e.state.setLayoutAtPlayhead(CameraLayout::split);
        EXPECT_EQ(e.edits().cues.size(), c.cues + 1) << c.name;
        EXPECT_EQ(e.edits().layout(c.second), CameraLayout::split) << c.name;
        EXPECT_EQ(e.state.undoEdits().size(), 2) << c.name << ": each click is one undo step";
    }
}

TEST(CanvasLayoutActions, LayoutButtonKeepsTheCornerAndCornerPickerKeepsTheLayout)
{
    Editor e;
    e.cues({LayoutCue(0, CameraLayout::screen), LayoutCue(10, CameraLayout::pip, 1)});
    e.state.seek(20);
    const int pauses = e.player.pauses;
    const int revision = e.state.revision();

    e.state.setLayoutAtPlayhead(CameraLayout::screenPip);
    EXPECT_EQ(e.player.pauses, pauses + 1) << "a layout button pauses";
    EXPECT_EQ(e.edits().layout(20), CameraLayout::screenPip);
    EXPECT_EQ(e.edits().cameraCornerAt(20), 1) << "the corner in force at the playhead stays";
    EXPECT_EQ(e.state.revision(), revision + 1);

    e.state.seek(30);
    e.state.setCameraCorner(2);
    EXPECT_EQ(e.player.pauses, pauses + 1) << "the corner picker does not pause";
    EXPECT_EQ(e.edits().layout(30), CameraLayout::screenPip) << "the layout in force stays";
    EXPECT_EQ(e.edits().cameraCornerAt(30), 2);
    EXPECT_EQ(e.edits().cameraCornerAt(25), 1) << "only from the playhead on";
    EXPECT_EQ(e.edits().cues.size(), 4);

    const VideoEdits before = e.edits();
    e.state.setCameraCorner(7);
    EXPECT_EQ(e.edits(), before) << "no such corner";
}

TEST(CanvasLayoutActions, RemovingAMarkerGivesItsSectionThePreviousLayout)
{
    Editor e;
    e.cues({LayoutCue(0, CameraLayout::screen), LayoutCue(12, CameraLayout::split), LayoutCue(20, CameraLayout::camera)});
    const LayoutCue split = e.edits().cues[1];
    const int revision = e.state.revision();

    e.state.removeLayoutCue(split.id);
    EXPECT_EQ(e.edits().cues.size(), 2);
    EXPECT_EQ(e.edits().layout(15), CameraLayout::screen);
    EXPECT_EQ(e.state.revision(), revision + 1) << "the preview rebuilds";
    EXPECT_TRUE(e.state.canUndo());

    // The opening cue, and an id that is no longer there, change nothing and commit nothing.
    const qsizetype saves = e.host.saved.size();
    e.state.removeLayoutCue(e.edits().cues[0].id);
    e.state.removeLayoutCue(split.id);
    EXPECT_EQ(e.edits().cues.size(), 2);
    EXPECT_EQ(e.host.saved.size(), saves);
    EXPECT_EQ(e.state.revision(), revision + 1);

    e.cues({LayoutCue(0.01, CameraLayout::pip), LayoutCue(0.02, CameraLayout::split)});
    e.state.removeLayoutCue(e.edits().cues[0].id);
    EXPECT_EQ(e.edits().cues.size(), 2) << "a cue at 0.01 s still opens the recording";
    e.state.removeLayoutCue(e.edits().cues[1].id);
    EXPECT_EQ(e.edits().cues.size(), 1) << "one at 0.02 s can go";
}

TEST(CanvasLayoutActions, FramingBelongsToTheLayoutAtThePlayhead)
{
    Editor e;
    e.cues({LayoutCue(0, CameraLayout::pip), LayoutCue(30, CameraLayout::split)});
    EXPECT_EQ(e.state.framing(false, "pip"), VideoFraming()) << "no map: the default framing";
    EXPECT_EQ(e.state.framingLayout(), "pip");
    e.state.seek(40);
    EXPECT_EQ(e.state.framingLayout(), "split");

    const qsizetype saves = e.host.saved.size();
    const qsizetype steps = e.state.undoEdits().size();
    e.state.setFraming(VideoFraming{true, 2, 0.5, -0.5}, true, "split");
    EXPECT_EQ(e.state.framing(true, "split"), (VideoFraming{true, 2, 0.5, -0.5}));
    EXPECT_EQ(e.state.framing(false, "split"), VideoFraming()) << "the screen's map is its own";
    EXPECT_EQ(e.state.framing(true, "pip"), VideoFraming()) << "another layout keeps the default";
    EXPECT_EQ(e.host.saved.size(), saves) << "writing framing does not commit";
    EXPECT_EQ(e.state.undoEdits().size(), steps);

    e.state.setCanvasTab("camera");
    e.state.resetFraming();
    ASSERT_TRUE(e.edits().cameraFraming.has_value());
    EXPECT_EQ(e.edits().cameraFraming->value("split"), VideoFraming());
    EXPECT_TRUE(e.edits().cameraFraming->contains("split"));
}

TEST(CanvasLayoutActions, ResetWithoutFramingStoresAnExplicitDefaultAsAnUndoStep)
{
    Editor e;
    e.state.setCanvasTab("screen");
    e.state.resetFraming();
    ASSERT_TRUE(e.edits().screenFraming.has_value());
    EXPECT_EQ(*e.edits().screenFraming, (QMap<QString, VideoFraming>{{"screen", VideoFraming()}}));
    EXPECT_FALSE(e.edits().cameraFraming.has_value()) << "the screen tab resets the screen picture";
    EXPECT_EQ(e.state.undoEdits().size(), 1) << "the edits differ from the saved ones";
    e.state.undo();
    EXPECT_FALSE(e.edits().screenFraming.has_value());
}

TEST(CanvasLayoutActions, TabsFormatMirrorOverlayAndReveal)
{
    Editor noCamera(recordingOf(60));
    noCamera.state.setCanvasTab("camera");
    EXPECT_EQ(noCamera.state.canvasTab(), "canvas") << "no camera, no camera tab";
    noCamera.state.setCanvasTab("screen");
    EXPECT_EQ(noCamera.state.canvasTab(), "screen");
    noCamera.state.setCanvasTab("sound");
    EXPECT_EQ(noCamera.state.canvasTab(), "screen");

    Editor e;
    int revision = e.state.revision();
    e.state.setCanvasFormat(CaptureFormat::portrait);
    EXPECT_EQ(e.edits().format, CaptureFormat::portrait);
    EXPECT_EQ(e.state.revision(), ++revision);
    e.state.setCanvasFormat(CaptureFormat::portrait);
    EXPECT_EQ(e.state.revision(), revision) << "the same format is no change";

    e.state.setMirrorCamera(false);
    EXPECT_FALSE(e.edits().mirrorCamera);
    EXPECT_EQ(e.state.revision(), ++revision);

    const qsizetype undo = e.state.undoEdits().size();
    e.state.setCameraSize(0.5);
    e.state.setCameraSize(2);
    EXPECT_EQ(e.edits().cameraSize, 0.9) << "held to the overlay's range";
    EXPECT_EQ(e.state.undoEdits().size(), undo) << "dragging commits nothing";

    e.state.revealProjectFolder();
    EXPECT_EQ(e.host.shownFiles, QStringList{e.host.folder});
}

} // namespace
