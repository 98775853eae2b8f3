#include "video_editor_fakes.h"

#include "video-editor/video_editor_state.h"
#include "video-editor/video_export_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The sheet over plain options, as the editor builds it.
struct Sheet {
    explicit Sheet(QSizeF canvas = {1280, 720}, double duration = 12, VideoExportOptions start = {})
        : options(start),
          view({[this] { return options; }, [this](const VideoExportOptions& o) { options = o; }}, canvas, duration,
               [this] { ++closed; }, [this](bool gif) { exported.append(gif); })
    {
    }
    bool shown(QWidget* w) const { return w->isVisibleTo(&view); }

    VideoExportOptions options;
    VideoExportView view;
    int closed = 0;
    QList<bool> exported;
};

TEST(VideoExportView, DefaultOptionsShowTheCanvasAt30fps)
{
    Sheet s;
    EXPECT_EQ(s.view.width(), VideoExportView::sheetWidth);
    EXPECT_EQ(s.view.resolution()->currentText(), "Canvas size");
    EXPECT_EQ(s.view.frameRate()->currentText(), "30 fps");
    EXPECT_EQ(s.view.outputLine()->text(), "Output: 1280 × 720, 30 fps");
    EXPECT_TRUE(s.view.mp4Button()->isChecked()) << "every sheet starts on MP4";
    EXPECT_FALSE(s.shown(s.view.gifNote()));
}

TEST(VideoExportView, OutputLineFollowsTheOptions)
{
    // Each row: canvas, stored options, the resolution and rate shown, and the output line.
    struct Case {
        const char* name;
        QSizeF canvas;
        VideoExportOptions options;
        int resolutionIndex;
        int frameRateIndex;
        QString output;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Case> cases{
        {"stored 50 fps matches nothing", {1280, 720}, {0, 50}, 0, -1, "Output: 1280 × 720, 30 fps"},
        {"portrait at 1920", {1080, 1920}, {1920, 30}, 2, 2, "Output: 1080 × 1920, 30 fps"},
        {"free canvas at 1920", {2000, 1000}, {1920, 60}, 2, 3, "Output: 1920 × 960, 60 fps"},
        {"zero canvas", {0, 720}, {0, 24}, 0, 0, "Output: 1920 × 1080, 24 fps"},
        {"canvas not a number", {nan, 720}, {1280, 25}, 1, 1, "Output: 1920 × 1080, 25 fps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.canvas, 12, c.options);
        EXPECT_EQ(s.view.resolution()->currentIndex(), c.resolutionIndex);
        EXPECT_EQ(s.view.frameRate()->currentIndex(), c.frameRateIndex);
        EXPECT_EQ(s.view.outputLine()->text(), c.output);
    }
}

TEST(VideoExportView, GifLimitAndKindSwitch)
{
    struct Case {
        double duration;
        bool tooLong;
    };
    // 2.2 to 32.2 s kept is 30 s to the tick.
    for (const Case& c : QList<Case>{{30.0, false}, {32.2 - 2.2, false}, {30.01, true}, {12, false}}) {
        SCOPED_TRACE(c.duration);
        Sheet s({1280, 720}, c.duration);
        QTest::mouseClick(s.view.gifButton(), Qt::LeftButton);
        EXPECT_TRUE(s.view.gif());
        EXPECT_TRUE(s.shown(s.view.gifNote()));
        EXPECT_FALSE(s.shown(s.view.resolution()));
        EXPECT_EQ(s.shown(s.view.tooLongWarning()), c.tooLong);
        EXPECT_EQ(s.view.chooseFileButton()->isEnabled(), !c.tooLong);
        QTest::mouseClick(s.view.chooseFileButton(), Qt::LeftButton);
        EXPECT_EQ(s.exported, c.tooLong ? QList<bool>{} : QList<bool>{true});

        QTest::mouseClick(s.view.mp4Button(), Qt::LeftButton);
        EXPECT_FALSE(s.view.gif());
        EXPECT_TRUE(s.view.chooseFileButton()->isEnabled()) << "MP4 is never blocked here";
        EXPECT_FALSE(s.shown(s.view.tooLongWarning()));
        QTest::mouseClick(s.view.chooseFileButton(), Qt::LeftButton);
        EXPECT_EQ(s.exported.last(), false);
    }
}

TEST(VideoExportView, TooLongWarningIsOrange)
{
    Sheet s({1280, 720}, 31);
    s.view.setGif(true);
    const QColor text = s.view.tooLongWarning()->palette().color(QPalette::WindowText);
    EXPECT_GT(text.red(), text.blue() + 100) << text.name().toStdString();
    EXPECT_GT(text.red(), text.green());
}

TEST(VideoExportView, EditorSheetWritesTheWorkingCopyWithoutCommitting)
{
    FakeVideoEditorHost host;
    FakePreviewPlayer player;
    CaptureProject project = recordingOf(60);
    project.width = 2000;
    project.height = 1000;
    QWidget page;
    VideoEditorState state(host, player, project);
    state.appear();
    VideoExportView::attach(state, nullptr, &page);

    state.showExportSheet();
    auto* sheet = page.findChild<VideoExportView*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->outputLine()->text(), "Output: 2000 × 1000, 30 fps");
    sheet->resolution()->setCurrentIndex(2);
    emit sheet->resolution()->activated(2);
    sheet->frameRate()->setCurrentIndex(0);
    emit sheet->frameRate()->activated(0);
    EXPECT_EQ(sheet->outputLine()->text(), "Output: 1920 × 960, 24 fps");
    EXPECT_EQ(state.project().edits.exportOptions, (VideoExportOptions{1920, 24}));
    EXPECT_TRUE(host.saved.isEmpty()) << "no save";
    EXPECT_FALSE(state.canUndo()) << "no undo step";

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(state.showingExport());
    EXPECT_EQ(state.project().edits.exportOptions, (VideoExportOptions{1920, 24})) << "kept after Cancel";
    EXPECT_TRUE(host.saved.isEmpty());

    // Shown again, the sheet starts on MP4 with the options kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.showExportSheet();
    sheet = page.findChild<VideoExportView*>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->gif());
    EXPECT_EQ(sheet->resolution()->currentIndex(), 2);
    EXPECT_EQ(sheet->frameRate()->currentText(), "24 fps");
}

} // namespace
