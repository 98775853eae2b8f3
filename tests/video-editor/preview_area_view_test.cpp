#include "video-editor/playback_fakes.h"
#include "video-editor/preview_controls_view.h"
#include "video-editor/video_editor_fakes.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"
#include "video-editor/video_surface.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct Page {
    explicit Page(CaptureProject project = recordingOf(60))
    {
        auto ownPlayer = std::make_unique<ScriptedPreviewPlayer>();
        player = ownPlayer.get();
        auto ownHost = std::make_unique<FakeVideoEditorHost>();
        host = ownHost.get();
        view = std::make_unique<VideoEditorView>(std::move(ownHost), std::move(ownPlayer), project);
        view->editor().setPreviewCompose(composer.compose());
        view->resize(1200, 900);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    VideoEditorState& state() const { return view->editor(); }
    PreviewControlsView& controls() const { return view->playbackControls(); }
    QToolButton* button(const char* name) const { return controls().button(QString::fromLatin1(name)); }
    QWidget* preparing() const { return view->findChild<QWidget*>("preparingPreview"); }
    void finishBuild()
    {
        composer.release(composer.builds.size() - 1);
        player->complete();
    }

    GatedComposer composer;
    ScriptedPreviewPlayer* player = nullptr;
    FakeVideoEditorHost* host = nullptr;
    std::unique_ptr<VideoEditorView> view;
};

TEST(PreviewArea, PreparingPreviewShowsOverDisabledControlsUntilTheBuildEnds)
{
    Page page;
    ASSERT_NE(page.preparing(), nullptr);
    EXPECT_TRUE(page.preparing()->isVisible());
    EXPECT_EQ(page.view->findChild<QLabel*>("preparingPreviewLabel")->text(), "Preparing preview…");
    EXPECT_TRUE(page.controls().isVisible()) << "shown but disabled while loading";
    EXPECT_FALSE(page.controls().isEnabled());
    // The badge sits in the middle, the controls along the bottom, both over the picture.
    const QRect frame = page.view->preview().rect();
    EXPECT_NEAR(page.preparing()->geometry().center().y(), frame.center().y(), 1);
    EXPECT_EQ(page.controls().geometry().bottom(), frame.bottom());

    page.finishBuild();
    EXPECT_FALSE(page.preparing()->isVisible());
    EXPECT_TRUE(page.controls().isEnabled());
}

TEST(PreviewArea, ControlsReadThePlayheadAndFollowPlaying)
{
    Page page;
    page.finishBuild();
    QToolButton* play = page.button("playPause");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->toolTip(), "Play");
    EXPECT_EQ(play->accessibleName(), "Play video");
    EXPECT_EQ(page.button("skipBackward")->accessibleName(), "Back 5 seconds");
    EXPECT_EQ(page.button("skipForward")->toolTip(), "Forward 5 seconds");
    EXPECT_EQ(page.button("expandFromControls")->accessibleName(), "Expand video preview");
    EXPECT_EQ(page.controls().scrubber().accessibleName(), "Video playback position");

    page.state().seek(65.4);
    EXPECT_EQ(page.controls().timeLabel().text(), "01:00 / 01:00") << "held within the recording";
    page.state().seek(5.2);
    EXPECT_EQ(page.controls().timeLabel().text(), "00:05 / 01:00");
    EXPECT_EQ(page.controls().scrubber().value(), int(5.2 / 60 * PreviewControlsView::scrubberSteps + 0.5));

    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(page.state().isPlaying());
    EXPECT_EQ(play->toolTip(), "Pause");
    EXPECT_EQ(play->accessibleName(), "Pause video");

    page.button("expandFromControls")->click();
    EXPECT_TRUE(page.state().expandedPreview());
    EXPECT_EQ(page.button("expandFromControls")->toolTip(), "Back to editor (Escape)");
    EXPECT_EQ(page.button("expandFromControls")->accessibleName(), "Restore editor panels");
}

TEST(PreviewArea, TheScrubberPausesAndSeeks)
{
    Page page;
    page.finishBuild();
    page.state().togglePlayback();
    ASSERT_TRUE(page.state().isPlaying());
    QSlider& scrubber = page.controls().scrubber();
    scrubber.setSliderDown(true);
    emit scrubber.sliderPressed();
    EXPECT_FALSE(page.state().isPlaying());
    EXPECT_TRUE(page.state().scrubbing());
    scrubber.setValue(PreviewControlsView::scrubberSteps / 4);
    EXPECT_DOUBLE_EQ(page.state().time(), 15);
    scrubber.setSliderDown(false);
    emit scrubber.sliderReleased();
    EXPECT_FALSE(page.state().scrubbing());
    EXPECT_FALSE(page.state().isPlaying());
}

TEST(PreviewArea, ARecordingOfNoLengthGivesAScrubberToAHundredth)
{
    Page page(recordingOf(0));
    page.finishBuild();
    page.controls().scrubber().setValue(PreviewControlsView::scrubberSteps);
    // 0.01 asked for, held to the recording's length of 0.
    EXPECT_EQ(page.player->seeks.last(), 0);
    EXPECT_DOUBLE_EQ(page.state().scrubberEnd(), 0.01);
}

TEST(PreviewArea, TheSpaceBarPlaysAndPausesExceptInATextField)
{
    Page page;
    page.finishBuild();
    page.view->activateWindow();
    page.view->setFocus();
    QTest::keyClick(page.view.get(), Qt::Key_Space);
    EXPECT_TRUE(page.state().isPlaying());
    QTest::keyClick(page.view.get(), Qt::Key_Space);
    EXPECT_FALSE(page.state().isPlaying());

    auto* name = page.view->findChild<QLineEdit*>("name");
    name->setFocus();
    const QString before = name->text();
    QTest::keyClick(name, Qt::Key_Space);
    EXPECT_FALSE(page.state().isPlaying());
    EXPECT_EQ(name->text(), before + " ") << "the space is typed";
}

TEST(PreviewArea, HiddenControlsFadeAndTakeNoClicks)
{
    Page page;
    page.finishBuild();
    page.state().togglePlayback();
    QTRY_VERIFY_WITH_TIMEOUT(!page.state().playbackControlsShown(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(page.controls().isHidden(), 2000);
    EXPECT_TRUE(page.controls().testAttribute(Qt::WA_TransparentForMouseEvents));
    // Moving over the picture brings them back.
    QTest::mouseMove(&page.view->videoSurface(), QPoint(100, 100));
    QTest::mouseMove(&page.view->videoSurface(), QPoint(120, 110));
    QTRY_VERIFY(page.controls().isVisible());
    EXPECT_FALSE(page.controls().testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(VideoSurface, FitsTheCanvasInsideAndDrawsTheWholeFrameThere)
{
    VideoSurface surface;
    surface.resize(1000, 400);
    surface.setCanvasSize(QSizeF(1280, 720));
    const QRectF fitted = surface.videoRect();
    EXPECT_NEAR(fitted.height(), 400, 1e-9);
    EXPECT_NEAR(fitted.width(), 400 * 16.0 / 9, 1e-9);
    EXPECT_NEAR(fitted.center().x(), 500, 1e-9);

    QImage frame(1280, 720, QImage::Format_RGB32);
    frame.fill(QColor(250, 20, 20));
    surface.setPicture(frame);
    const QImage shot = surface.grab().toImage();
    EXPECT_EQ(shot.pixelColor(500, 200), QColor(250, 20, 20));
    EXPECT_EQ(shot.pixel(5, 200), VideoSurface::groundColor().rgb()) << "letterbox bars are the ground";
    EXPECT_EQ(shot.pixel(995, 200), VideoSurface::groundColor().rgb());
}

} // namespace
