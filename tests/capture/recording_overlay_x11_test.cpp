// The recording overlay's windows on a real X server, driven with xdotool: the frame moved
// and resized with the mouse, and a region recording whose ring and controls stay out of the
// recorded rectangle. Each test runs in a child process on an Xvfb of its own; the parent
// stays offscreen.
#include "capture/framing_controls_panel.h"
#include "capture/recording_boundary_panel.h"
#include "capture/recording_controls_view.h"
#include "capture/recording_overlay.h"
#include "capture/recording_overlay_windows.h"
#include "support/child_display.h"
#include "support/event_wait.h"
#include "support/fake_recording_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr char childVariable[] = "KELVORAN_RECORDING_OVERLAY_CHILD";
// A loaded machine is slow to map windows and deliver the pointer.
constexpr int serverWait = 10000;

bool inChild()
{
    return inChildProcess(childVariable);
}

void runInChild()
{
    runInChildDisplay(childVariable, {});
}

QImage screenImage()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Keeps a picture of the screen when KELVORAN_LOOK_DIR names a folder, for a person to check.
void keepPicture(const QString& name)
{
    const QString dir = qEnvironmentVariable("KELVORAN_LOOK_DIR");
    if (!dir.isEmpty())
        screenImage().save(QDir(dir).filePath(name + ".png"));
}

class Swatch : public QWidget {
public:
    Swatch(QColor colour, QRect area) : QWidget(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint), colour_(colour)
    {
        setGeometry(area);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colour_);
        painter.setPen(Qt::white);
        for (int x = 0; x < width(); x += 80)
            painter.drawText(x + 4, 40, QStringLiteral("Kelvoran"));
    }

private:
    QColor colour_;
};

// The overlay's windows, counting the times its follow loop raises the controls.
class CountedPanels final : public RecordingOverlayPanels {
public:
    explicit CountedPanels(std::unique_ptr<RecordingOverlayWindows> windows) : windows_(std::move(windows)) {}

    RecordingOverlayWindows* windows() const { return windows_.get(); }
    int raised() const { return raised_; }

    void showBoundary(const QRectF& frame, bool acceptsMouse) override { windows_->showBoundary(frame, acceptsMouse); }
    void hideBoundary() override { windows_->hideBoundary(); }
    QRectF controlsFrame() const override { return windows_->controlsFrame(); }
    QSizeF controlsFittingSize() const override { return windows_->controlsFittingSize(); }
    void setControlsFrame(const QRectF& frame) override { windows_->setControlsFrame(frame); }
    void raiseControls() override
    {
        windows_->raiseControls();
        ++raised_;
    }
    void setControlsHidden(bool hidden) override { windows_->setControlsHidden(hidden); }
    void close() override { windows_->close(); }

private:
    std::unique_ptr<RecordingOverlayWindows> windows_;
    int raised_ = 0;
};

struct Scene {
    FakeRecordingModel model;
    std::unique_ptr<Swatch> backdrop;
    std::unique_ptr<RecordingOverlay> overlay;
    RecordingOverlayWindows* windows = nullptr;
    CountedPanels* panels = nullptr;
    Completion<std::optional<CaptureSource>> result;

    explicit Scene(QRectF region, bool camera = false)
    {
        model.settingsValue.setBool("cameraEnabled", camera);
        backdrop = std::make_unique<Swatch>(QColor(40, 120, 90), QRect(0, 0, 1440, 900));
        backdrop->show();
        waitUntil([&] { return backdrop->windowHandle() && backdrop->windowHandle()->isExposed(); }, serverWait);
        CaptureSource source;
        source.region = {1, region, 1.0};
        source.size = region.size();
        RecordingOverlay::Environment env;
        env.screens = [] {
            QScreen* s = QGuiApplication::primaryScreen();
            return QList<OverlayScreen>{{1, QRectF(s->geometry()), QRectF(s->availableGeometry())}};
        };
        env.makePanels = [this](RecordingOverlay& o) {
            auto made = std::make_unique<CountedPanels>(
                std::make_unique<RecordingOverlayWindows>(o, new RecordingControlsView(o), nullptr));
            windows = made->windows();
            panels = made.get();
            return made;
        };
        overlay = std::make_unique<RecordingOverlay>(source, &model, CaptureFormat::free, env);
        result = overlay->prepare();
        EXPECT_TRUE(waitUntil(
            [&] {
                return windows && windows->boundary()->windowHandle() && windows->boundary()->windowHandle()->isExposed()
                       && windows->controls()->windowHandle()->isExposed();
            },
            serverWait));
    }
};

TEST(RecordingOverlayX11, TheFrameMovesAndResizesWithTheMouse)
{
    if (!inChild())
        return runInChild();
    Scene scene({300, 200, 600, 400});
    keepPicture("framing");

    // The band just inside the left edge moves the frame, once it is drawn.
    ASSERT_TRUE(waitUntil([] { return screenImage().pixelColor(302, 400) != QColor(40, 120, 90); }, serverWait));
    dragWithMouse({303, 400}, {403, 450});
    ASSERT_TRUE(waitUntil([&] { return scene.overlay->source().region.rect == QRectF(400, 250, 600, 400); }, serverWait))
        << scene.overlay->source().region.rect.x() << "," << scene.overlay->source().region.rect.y();

    // The bottom-right handle resizes it; it stops at 32 points. Each drag waits until the
    // server shows the frame where the last one left it.
    const auto drawnAt = [](QPoint p) { return screenImage().pixelColor(p) != QColor(40, 120, 90); };
    ASSERT_TRUE(waitUntil([&] { return drawnAt({998, 450}); }, serverWait));
    dragWithMouse({1000, 650}, {900, 590});
    ASSERT_TRUE(waitUntil([&] { return scene.overlay->source().region.rect == QRectF(400, 250, 500, 340); }, serverWait));
    ASSERT_TRUE(waitUntil([&] { return drawnAt({898, 420}); }, serverWait));
    dragWithMouse({900, 590}, {100, 100});
    ASSERT_TRUE(waitUntil([&] { return scene.overlay->source().region.rect == QRectF(400, 250, 32, 32); }, serverWait));
    keepPicture("resized");

    // Escape in the controls cancels while framing.
    scene.windows->controls()->activateWindow();
    waitUntil([&] { return scene.windows->controls()->isActiveWindow(); }, serverWait);
    xdotool({"key", "--window", QString::number(scene.windows->controls()->winId()), "Escape"});
    ASSERT_TRUE(waitUntil([&] { return scene.result.isDone(); }, serverWait));
    EXPECT_FALSE(scene.result.await_resume());
    EXPECT_EQ(scene.model.calls, QStringList{"cancelRecordingSetup"});
}

TEST(RecordingOverlayX11, ARecordedRegionShowsNeitherTheRingNorTheControls)
{
    if (!inChild())
        return runInChild();
    const QRect region(300, 200, 600, 400);
    Scene scene(region);
    scene.overlay->confirm();
    ASSERT_TRUE(scene.result.isDone());
    scene.model.recordingValue = true;
    scene.model.elapsedValue = 65;
    emit scene.model.stateChanged();
    scene.overlay->update();
    const auto ringShown = [&](const QImage& screen) {
        return screen.pixelColor(region.left() - 2, region.center().y()) == RecordingBoundaryPanel::recordingColor()
               && screen.pixelColor(region.right() + 2, region.center().y()) == RecordingBoundaryPanel::recordingColor();
    };
    ASSERT_TRUE(waitUntil([&] { return ringShown(screenImage()); }, serverWait));
    keepPicture("recording");

    const QImage screen = screenImage();
    const QColor backdrop(40, 120, 90);
    // The ring lies just outside the rectangle, in the recording colour.
    EXPECT_EQ(screen.pixelColor(region.left() - 2, region.center().y()), RecordingBoundaryPanel::recordingColor());
    EXPECT_EQ(screen.pixelColor(region.right() + 2, region.center().y()), RecordingBoundaryPanel::recordingColor());
    // Every border pixel of the recorded rectangle is the window below.
    const QImage recorded = screen.copy(region);
    for (int x = 0; x < recorded.width(); ++x)
        for (int y : {0, recorded.height() - 1})
            ASSERT_EQ(recorded.pixelColor(x, y), backdrop) << x << "," << y;
    for (int y = 0; y < recorded.height(); ++y)
        for (int x : {0, recorded.width() - 1})
            ASSERT_EQ(recorded.pixelColor(x, y), backdrop) << x << "," << y;
    EXPECT_FALSE(scene.windows->controls()->frameGeometry().intersects(region));

    // Presses go through the ring to the window below while recording.
    EXPECT_TRUE(scene.windows->boundary()->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
}

TEST(RecordingOverlayX11, AnOpenLayoutMenuStaysAboveTheControls)
{
    if (!inChild())
        return runInChild();
    Scene scene({300, 150, 600, 300}, true);
    scene.overlay->confirm();
    scene.model.recordingValue = true;
    emit scene.model.stateChanged();
    scene.overlay->update();
    // The button is pressed once the overlay has followed the screen a few times and the
    // screen shows the button where it is.
    const int raised = scene.panels->raised();
    QToolButton* button = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (scene.panels->raised() < raised + 2)
                return false;
            button = scene.windows->controls()->findChild<QToolButton*>();
            if (!button || !button->isVisible())
                return false;
            const QImage drawn = button->grab().toImage();
            const QImage shown = screenImage().copy(QRect(button->mapToGlobal(QPoint()), button->size()));
            return shown == drawn.convertToFormat(shown.format());
        },
        serverWait));
    QMenu* menu = button->menu();
    // The button opens its menu in a loop of its own: what follows runs inside that loop,
    // once the menu is on screen and several follow steps have raised the overlay's windows
    // since.
    bool overlaps = false;
    int hidden = -1; // pixels of the first item that the screen does not show
    std::optional<int> raisedAtOpen;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, menu, [&] {
        if (!menu->isVisible() || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return;
        if (!raisedAtOpen)
            raisedAtOpen = scene.panels->raised();
        if (scene.panels->raised() < *raisedAtOpen + 3)
            return;
        watch.stop();
        keepPicture("layout-menu");
        const QRect item = menu->actionGeometry(menu->actions().first());
        const QRect first = item.translated(menu->geometry().topLeft());
        overlaps = scene.windows->controls()->frameGeometry().intersects(first); // the case that matters
        const QImage shown = screenImage().copy(first);
        const QImage drawn = menu->grab(item).toImage().convertToFormat(shown.format());
        hidden = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                hidden += shown.pixel(x, y) != drawn.pixel(x, y);
        xdotool({"mousemove", "--sync", QString::number(first.center().x()), QString::number(first.center().y()),
                 "click", "1"});
    });
    watch.start();
    const QPoint at = button->mapToGlobal(button->rect().center());
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !scene.model.calls.isEmpty(); }, serverWait));
    EXPECT_TRUE(overlaps);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(scene.model.calls, QStringList{"switchLayout screen"});
}

} // namespace
