// The recording overlay's framing state, follow loop and frame gestures, driven through
// fake windows, screens and window lookup.
#include "capture/framing_controls_panel.h"
#include "capture/recording_boundary.h"
#include "capture/recording_overlay.h"
#include "capture/recording_overlay_panels.h"
#include "support/fake_recording_model.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct FakePanels final : RecordingOverlayPanels {
    struct State {
        std::optional<QRectF> boundary;
        bool acceptsMouse = false;
        QRectF controls{0, 0, 440, 120};
        QSizeF fitting; // what the controls' rows ask for; none at first
        bool controlsHidden = false;
        int closes = 0;
        int controlMoves = 0;
    };
    explicit FakePanels(std::shared_ptr<State> s) : state(std::move(s)) {}
    void showBoundary(const QRectF& frame, bool acceptsMouse) override
    {
        state->boundary = frame;
        state->acceptsMouse = acceptsMouse;
    }
    void hideBoundary() override { state->boundary.reset(); }
    QRectF controlsFrame() const override { return state->controls; }
    QSizeF controlsFittingSize() const override { return state->fitting; }
    void setControlsFrame(const QRectF& frame) override
    {
        state->controls = frame;
        ++state->controlMoves;
    }
    void raiseControls() override {}
    void setControlsHidden(bool hidden) override { state->controlsHidden = hidden; }
    void close() override { ++state->closes; }
    std::shared_ptr<State> state;
};

const OverlayScreen mainScreen{7, QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)};
const OverlayScreen sideScreen{8, QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 1024)};

struct Rig {
    FakeRecordingModel model;
    QList<OverlayScreen> screens{mainScreen};
    std::optional<QRectF> window;
    std::shared_ptr<FakePanels::State> panels = std::make_shared<FakePanels::State>();
    std::unique_ptr<RecordingOverlay> overlay;
    bool demoMode = false;
    bool trayAvailable = true;
    QPointF pointer{900, 500};

    RecordingOverlay::Environment environment()
    {
        return {[this] { return screens; },
                [this](std::uint32_t) { return window; },
                [this](RecordingOverlay&) { return std::make_unique<FakePanels>(panels); },
                demoMode,
                trayAvailable,
                [this] { return pointer; }};
    }
    RecordingOverlay& region(QRectF rect, CaptureFormat format = CaptureFormat::free)
    {
        CaptureSource source;
        source.region = {7, rect, 1.0};
        source.size = rect.size();
        overlay = std::make_unique<RecordingOverlay>(source, &model, format, environment());
        return *overlay;
    }
    RecordingOverlay& windowSource(QRectF frame, CaptureFormat format = CaptureFormat::free, double scale = 2.0)
    {
        window = frame;
        CaptureSource source;
        source.region = {0, QRectF(QPointF(), frame.size()), scale};
        source.windowID = 42;
        source.windowFrame = frame;
        overlay = std::make_unique<RecordingOverlay>(source, &model, format, environment());
        return *overlay;
    }
};

TEST(RecordingOverlay, CancelDeliversNothingClosesAndTellsTheModelOnce)
{
    Rig rig;
    auto result = rig.region({100, 100, 400, 300}).prepare();
    EXPECT_TRUE(rig.panels->boundary.has_value());
    rig.overlay->cancel();
    ASSERT_TRUE(result.isDone());
    EXPECT_FALSE(result.await_resume().has_value());
    EXPECT_EQ(rig.panels->closes, 1);
    EXPECT_EQ(rig.model.calls, QStringList{"cancelRecordingSetup"});
    EXPECT_FALSE(rig.overlay->isShown());
}

TEST(RecordingOverlay, RecordHandsOnTheFramedWindow)
{
    {
        Rig rig;
        RecordingOverlay& overlay = rig.windowSource({50, 60, 800, 600}, CaptureFormat::square);
        auto result = overlay.prepare();
        overlay.setFitWindow(true);
        overlay.confirm();
        ASSERT_TRUE(result.isDone());
        const std::optional<CaptureSource> source = result.await_resume();
        ASSERT_TRUE(source);
        EXPECT_FALSE(source->windowCrop);
        EXPECT_EQ(source->size, QSizeF(1600, 1200));
        EXPECT_EQ(source->outputFormat, CaptureFormat::square);
        EXPECT_FALSE(overlay.preparing());
        EXPECT_FALSE(rig.panels->acceptsMouse);
    }
    {
        Rig rig;
        RecordingOverlay& overlay = rig.windowSource({50, 60, 800, 600}, CaptureFormat::square);
        auto result = overlay.prepare();
        overlay.setFraction(0.5);
        const QRectF crop = overlay.cropRect();
        EXPECT_EQ(crop, QRectF(250, 150, 300, 300));
        overlay.confirm();
        const std::optional<CaptureSource> source = result.await_resume();
        ASSERT_TRUE(source && source->windowCrop);
        EXPECT_EQ(*source->windowCrop, QRectF(250.0 / 800, 150.0 / 600, 300.0 / 800, 300.0 / 600));
    }
}

TEST(RecordingOverlay, PixelSizeNeedsSixteenPixelsAndFitsTheDisplay)
{
    Rig rig;
    RecordingOverlay& overlay = rig.region({100, 100, 400, 300}, CaptureFormat::landscape);
    overlay.prepare();
    EXPECT_FALSE(overlay.applyPixelSize(15, 600));
    EXPECT_FALSE(overlay.applyPixelSize(2000, 600)); // wider than the display
    EXPECT_EQ(overlay.source().region.rect, QRectF(100, 100, 400, 300));
    EXPECT_EQ(overlay.format(), CaptureFormat::landscape);

    EXPECT_TRUE(overlay.applyPixelSize(16, 16));
    EXPECT_EQ(overlay.source().region.rect, QRectF(292, 242, 16, 16));
    EXPECT_EQ(overlay.source().size, QSizeF(16, 16));
    EXPECT_EQ(overlay.source().outputFormat, CaptureFormat::free);
    EXPECT_EQ(overlay.format(), CaptureFormat::free);
    EXPECT_EQ(overlay.pixelSizeLabel(), QStringLiteral("16 × 16"));

    // Kept on the display when the centre is near its edge.
    EXPECT_TRUE(overlay.applyPixelSize(16, 16));
    overlay.setFrameRect({1900, 1060, 20, 20});
    EXPECT_TRUE(overlay.applyPixelSize(100, 50));
    EXPECT_EQ(overlay.source().region.rect, QRectF(1820, 1030, 100, 50));

    overlay.confirm();
    EXPECT_FALSE(overlay.applyPixelSize(640, 480));
    overlay.setFrameRect({0, 0, 64, 64});
    EXPECT_EQ(overlay.source().region.rect, QRectF(1820, 1030, 100, 50));
}

TEST(RecordingOverlay, ExactWindowCropLastsUntilTheFormatOrSliderChanges)
{
    Rig rig;
    RecordingOverlay& overlay = rig.windowSource({0, 0, 1200, 800}, CaptureFormat::portrait, 2.0);
    overlay.prepare();
    overlay.setFitWindow(true);
    ASSERT_TRUE(overlay.applyPixelSize(1920, 1080));
    EXPECT_EQ(overlay.format(), CaptureFormat::free);
    EXPECT_FALSE(overlay.fitWindow());
    EXPECT_EQ(overlay.pixelSizeLabel(), QStringLiteral("1920 × 1080"));
    overlay.setFraction(1.0);
    EXPECT_FALSE(overlay.exactWindowFrame());
    EXPECT_EQ(overlay.pixelSizeLabel(), QStringLiteral("2400 × 1600"));
}

TEST(RecordingOverlay, RecordWhileUnavailableKeepsFraming)
{
    Rig rig;
    RecordingOverlay& overlay = rig.windowSource({0, 0, 640, 480});
    auto result = overlay.prepare();
    rig.window.reset();
    overlay.confirm();
    EXPECT_FALSE(result.isDone());
    EXPECT_TRUE(overlay.preparing());
    EXPECT_EQ(overlay.message(), QStringLiteral("Bring the selected window back onscreen."));
    EXPECT_FALSE(rig.panels->boundary);
    rig.window = QRectF(0, 0, 640, 480);
    overlay.confirm();
    EXPECT_TRUE(result.isDone());
}

TEST(RecordingOverlay, FollowsTheWindowAndPausesOnceWhenItIsResized)
{
    Rig rig;
    RecordingOverlay& overlay = rig.windowSource({100, 100, 640, 480});
    overlay.prepare();
    overlay.setFitWindow(true);
    overlay.confirm();
    rig.model.recordingValue = true;

    rig.window = QRectF(300, 200, 640, 480);
    overlay.update();
    EXPECT_EQ(*overlay.sourceScreenRect(), QRectF(300, 200, 640, 480));
    EXPECT_EQ(*rig.panels->boundary, QRectF(296, 196, 648, 488)); // the ring lies outside
    rig.window = QRectF(300, 200, 641, 480);                      // within a point
    overlay.update();
    EXPECT_FALSE(overlay.sourceUnavailable());

    rig.window = QRectF(300, 200, 642, 480);
    overlay.update();
    overlay.update();
    EXPECT_TRUE(overlay.sourceUnavailable());
    EXPECT_EQ(overlay.message(), QStringLiteral("Window resized. Restore its size to resume, or stop and reframe."));
    EXPECT_EQ(rig.model.calls, QStringList{"togglePause"});
    EXPECT_FALSE(rig.panels->boundary);

    rig.window = QRectF(300, 200, 640, 480);
    overlay.update();
    EXPECT_FALSE(overlay.sourceUnavailable());
    EXPECT_TRUE(overlay.message().isEmpty());
    EXPECT_TRUE(rig.model.paused());
    EXPECT_EQ(rig.model.calls.size(), 1);
    EXPECT_TRUE(rig.panels->boundary);

    rig.window.reset(); // unmapped
    overlay.update();
    EXPECT_EQ(overlay.message(), QStringLiteral("Bring the selected window back onscreen."));
    EXPECT_EQ(rig.model.calls.size(), 1); // already paused
}

TEST(RecordingOverlay, ADisconnectedDisplayPausesTheRecording)
{
    Rig rig;
    RecordingOverlay& overlay = rig.region({0, 0, 800, 600});
    overlay.prepare();
    overlay.confirm();
    rig.model.recordingValue = true;
    rig.screens.clear();
    overlay.update();
    EXPECT_TRUE(overlay.sourceUnavailable());
    EXPECT_EQ(overlay.message(), QStringLiteral("The capture display is disconnected."));
    EXPECT_EQ(rig.model.calls, QStringList{"togglePause"});
}

TEST(RecordingOverlay, ControlsSitOutsideTheRecordedArea)
{
    { // Centred 12 points under the frame, placed once.
        Rig rig;
        RecordingOverlay& overlay = rig.region({400, 100, 800, 400});
        overlay.prepare();
        EXPECT_EQ(rig.panels->controls, QRectF(580, 100 + 400 + 4 + 12, 440, 120));
        overlay.setFrameRect({0, 0, 300, 200});
        EXPECT_EQ(rig.panels->controlMoves, 1);
        EXPECT_TRUE(overlay.controlsOutsideSource());
    }
    { // Near the bottom: above the frame instead of over it.
        Rig rig;
        rig.region({400, 700, 800, 370}).prepare();
        EXPECT_EQ(rig.panels->controls.bottom(), 700 - 4 - 12);
    }
    { // A whole display with a second one: the controls go there.
        Rig rig;
        rig.screens << sideScreen;
        RecordingOverlay& overlay = rig.region({0, 0, 1920, 1080});
        overlay.prepare();
        EXPECT_TRUE(sideScreen.frame.contains(rig.panels->controls));
        overlay.confirm();
        rig.model.recordingValue = true;
        overlay.update();
        EXPECT_FALSE(rig.panels->controlsHidden);
    }
    { // A whole display alone: shown during the countdown, hidden from its end, while the
      // recording starts ("Preparing…") and runs.
        Rig rig;
        RecordingOverlay& overlay = rig.region({0, 0, 1920, 1080});
        overlay.prepare();
        EXPECT_FALSE(overlay.controlsOutsideSource());
        rig.model.countdownValue = 3;
        overlay.confirm();
        EXPECT_TRUE(overlay.controlsHiddenWhileRecording());
        EXPECT_FALSE(rig.panels->controlsHidden);
        rig.model.countdownValue = 0;
        overlay.update();
        EXPECT_TRUE(rig.panels->controlsHidden);
        rig.model.recordingValue = true;
        overlay.update();
        EXPECT_TRUE(rig.panels->controlsHidden);
    }
    { // Dragged under the controls before Record: they move out again.
        Rig rig;
        RecordingOverlay& overlay = rig.region({400, 100, 800, 400});
        overlay.prepare();
        overlay.setFrameRect({400, 300, 800, 400});
        overlay.confirm();
        EXPECT_FALSE(rig.panels->controls.intersects(QRectF(396, 296, 808, 408)));
        EXPECT_TRUE(overlay.controlsOutsideSource());
    }
}

// With no tray to stop from, controls hidden for a whole display come back while the pointer
// rests in the screen's bottom-right corner, and leave once it moves away from them.
TEST(RecordingOverlay, WithoutATrayHiddenControlsComeFromTheCorner)
{
    Rig rig;
    rig.trayAvailable = false;
    RecordingOverlay& overlay = rig.region({0, 0, 1920, 1080});
    overlay.prepare();
    EXPECT_TRUE(overlay.controlsComeFromCorner()); // the framing says so
    overlay.confirm();
    rig.model.recordingValue = true;
    overlay.update();
    EXPECT_TRUE(rig.panels->controlsHidden);

    struct Step {
        QPointF pointer;
        bool shown;
    };
    const Step steps[] = {
        {{1915, 1075}, true}, // resting in the corner
        {{1700, 1000}, true}, // on its way to Stop
        {{1919, 1079}, true}, // back in the corner
        {{900, 500}, false},  // away: out of the video again
        {{1900, 500}, false}, // the right edge is no corner
        {{1919, 1079}, true},
    };
    for (const Step& step : steps) {
        rig.pointer = step.pointer;
        overlay.update();
        EXPECT_EQ(rig.panels->controlsHidden, !step.shown) << step.pointer.x() << "," << step.pointer.y();
        if (step.shown) {
            EXPECT_EQ(rig.panels->controls.bottomRight(), QPointF(1920 - 12, 1080 - 12));
        }
    }

    // With a tray, or with the controls outside the video, nothing comes from the corner.
    for (const bool tray : {true, false}) {
        Rig other;
        other.trayAvailable = tray;
        if (!tray)
            other.screens << sideScreen;
        RecordingOverlay& o = other.region({0, 0, 1920, 1080});
        o.prepare();
        EXPECT_FALSE(o.controlsComeFromCorner());
        o.confirm();
        other.model.recordingValue = true;
        other.pointer = {1919, 1079};
        o.update();
        EXPECT_EQ(other.panels->controlsHidden, tray) << tray;
    }
}

TEST(RecordingOverlay, ControlsThatGrowWhileRecordingLeaveTheVideo)
{
    Rig rig;
    RecordingOverlay& overlay = rig.region({400, 600, 800, 400});
    overlay.prepare();
    const QRectF avoid(396, 596, 808, 408);
    ASSERT_EQ(rig.panels->controls.bottom(), 600 - 4 - 12);
    overlay.confirm();
    rig.model.recordingValue = true;
    // The computer-audio meter and the step guide join the rows: the panel grows downward,
    // into the recorded area, and is moved above it again.
    rig.panels->fitting = QSizeF(440, 200);
    overlay.update();
    EXPECT_EQ(rig.panels->controls.size(), QSizeF(440, 200));
    EXPECT_FALSE(rig.panels->controls.intersects(avoid));
    EXPECT_EQ(rig.panels->controls.bottom(), 600 - 4 - 12);
    EXPECT_TRUE(overlay.controlsOutsideSource());
    EXPECT_FALSE(rig.panels->controlsHidden);

    // Shrinking never moves them.
    const int moves = rig.panels->controlMoves;
    rig.panels->fitting = QSizeF(440, 150);
    overlay.update();
    EXPECT_EQ(rig.panels->controlMoves, moves + 1);
    EXPECT_EQ(rig.panels->controls.top(), 600 - 4 - 12 - 200);
}

TEST(RecordingOverlay, DemoModeLeavesTheControlsInTheVideo)
{
    { // Under the frame as far as the screen allows, over the recorded area.
        Rig rig;
        rig.demoMode = true;
        RecordingOverlay& overlay = rig.region({400, 700, 800, 370});
        overlay.prepare();
        EXPECT_EQ(rig.panels->controls, QRectF(580, 1080 - 12 - 120, 440, 120));
        overlay.confirm();
        EXPECT_EQ(rig.panels->controlMoves, 1);
        EXPECT_FALSE(overlay.controlsOutsideSource());
    }
    { // A whole display alone: they stay up while the video runs.
        Rig rig;
        rig.demoMode = true;
        RecordingOverlay& overlay = rig.region({0, 0, 1920, 1080});
        overlay.prepare();
        overlay.confirm();
        rig.model.recordingValue = true;
        overlay.update();
        EXPECT_FALSE(overlay.controlsHiddenWhileRecording());
        EXPECT_FALSE(rig.panels->controlsHidden);
    }
}

struct CornerCase {
    QPointF press;
    std::optional<int> corner;
    bool dragging;
};

TEST(RecordingBoundary, PressPicksACornerWithinReachOrMovesInside)
{
    Rig rig;
    RecordingOverlay& overlay = rig.region({100, 100, 400, 300});
    overlay.prepare();
    const CornerCase cases[] = {
        {{117, 117}, 0, true},
        {{83, 83}, 0, true},
        {{118, 100}, std::nullopt, true},
        {{100, 82}, std::nullopt, false},
        {{483, 117}, 1, true},
        {{117, 383}, 2, true},
        {{517, 417}, 3, true},
        {{300, 250}, std::nullopt, true},
        {{50, 50}, std::nullopt, false},
    };
    for (const CornerCase& c : cases) {
        RecordingBoundary boundary(&overlay);
        boundary.press(c.press);
        EXPECT_EQ(boundary.corner(), c.corner) << c.press.x() << "," << c.press.y();
        EXPECT_EQ(boundary.dragging(), c.dragging) << c.press.x() << "," << c.press.y();
    }
    // Overlapping reach on a narrow frame: the earlier corner wins.
    overlay.setFrameRect({100, 100, 20, 300});
    RecordingBoundary narrow(&overlay);
    narrow.press({110, 105});
    EXPECT_EQ(narrow.corner(), 0);
}

TEST(RecordingBoundary, DragsMoveAndResizeWithinBounds)
{
    Rig rig;
    RecordingOverlay& overlay = rig.region({100, 100, 400, 300});
    overlay.prepare();
    RecordingBoundary boundary(&overlay);

    boundary.press({50, 50}); // outside: nothing follows
    boundary.drag({300, 300});
    EXPECT_EQ(overlay.source().region.rect, QRectF(100, 100, 400, 300));

    boundary.press({300, 250});
    boundary.drag({250, 150});
    boundary.drag({-5000, 250}); // from the press, not the last event; stops at the edge
    EXPECT_EQ(overlay.source().region.rect, QRectF(0, 100, 400, 300));
    boundary.release();

    boundary.press({400, 400}); // bottom-right, free: each side on its own
    boundary.drag({900, 900});
    boundary.drag({0, 900});
    EXPECT_EQ(overlay.source().region.rect, QRectF(0, 100, 32, 800));
    EXPECT_EQ(overlay.source().size, QSizeF(32, 800));
    boundary.release();
    boundary.drag({200, 200});
    EXPECT_EQ(overlay.source().region.rect.width(), 32);
}

TEST(RecordingBoundary, WindowCropKeepsItsProportionsAndFraction)
{
    Rig rig;
    RecordingOverlay& overlay = rig.windowSource({0, 0, 1000, 500}, CaptureFormat::free, 1.0);
    overlay.prepare();
    overlay.setFraction(0.5);
    const QRectF crop = overlay.cropRect();
    EXPECT_EQ(crop, QRectF(250, 125, 500, 250));
    RecordingBoundary boundary(&overlay);
    const QPointF corner = crop.bottomRight() - QPointF(8, 8);
    boundary.press(corner);
    ASSERT_EQ(boundary.corner(), 3);
    boundary.drag(corner + QPointF(-480, -240)); // below a tenth of the largest crop
    EXPECT_DOUBLE_EQ(overlay.fraction(), 0.1);
    EXPECT_NEAR(overlay.cropRect().width() / overlay.cropRect().height(), 2.0, 1e-9);
    EXPECT_EQ(overlay.cropRect().width(), 100);

    overlay.setFitWindow(true);
    EXPECT_FALSE(RecordingBoundary(&overlay).resizable());
}

TEST(FramingControlsPanel, EscapeCancelsOnlyWhileFraming)
{
    Rig rig;
    RecordingOverlay& overlay = rig.region({100, 100, 400, 300});
    auto result = overlay.prepare();
    FramingControlsPanel panel;
    const QPointer<RecordingOverlay> weak(&overlay);
    panel.cancelSetup = [weak] {
        if (weak && weak->preparing())
            weak->cancel();
    };
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    overlay.confirm();
    QCoreApplication::sendEvent(&panel, &escape);
    EXPECT_TRUE(rig.model.calls.isEmpty());
    EXPECT_TRUE(result.await_resume().has_value());

    Rig second;
    RecordingOverlay& framing = second.region({100, 100, 400, 300});
    auto pending = framing.prepare();
    const QPointer<RecordingOverlay> weak2(&framing);
    panel.cancelSetup = [weak2] {
        if (weak2 && weak2->preparing())
            weak2->cancel();
    };
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &other);
    EXPECT_FALSE(pending.isDone());
    QCoreApplication::sendEvent(&panel, &escape);
    EXPECT_TRUE(pending.isDone());
    EXPECT_EQ(second.model.calls, QStringList{"cancelRecordingSetup"});
}

} // namespace
