#include "app/overlay_recording_framing.h"

#include "capture/framing_controls_panel.h"
#include "capture/quelno_demo_mode.h"
#include "capture/recording_boundary_panel.h"
#include "capture/recording_controls_view.h"
#include "capture/recording_overlay_windows.h"
#include "capture/window_frame_lookup.h"
#include "platform/shareable_content.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

namespace {

// Screens are matched to displays by output name, as the region selector does; the names
// are read once, while the screens themselves are read live so a display unplugged shows.
RecordingOverlay::Environment environmentFor(ScreenCapture& screen, WindowVisibility* windows,
                                             const ShareableContent& content, bool trayAvailable,
                                             StepGuideRecording* guide)
{
    QHash<QString, std::uint32_t> displays;
    for (const ShareableDisplay& display : content.displays)
        displays.insert(display.name, display.displayID);

    RecordingOverlay::Environment env;
    env.screens = [displays] {
        QList<OverlayScreen> screens;
        for (QScreen* s : QGuiApplication::screens()) {
            const auto id = displays.constFind(s->name());
            if (id != displays.constEnd())
                screens.append(OverlayScreen{*id, QRectF(s->geometry()), QRectF(s->availableGeometry())});
        }
        return screens;
    };
    env.windowFrame = [&screen](std::uint32_t id) { return WindowFrameLookup::windowFrame(screen, id); };
    // Without a guide the controls leave its row out.
    env.makePanels = [windows, guide](RecordingOverlay& overlay) -> std::unique_ptr<RecordingOverlayPanels> {
        return std::make_unique<RecordingOverlayWindows>(overlay, new RecordingControlsView(overlay, guide), windows,
                                                         &QuelnoDemoMode::shared());
    };
    env.demoMode = QuelnoDemoMode::shared().enabled();
    env.trayAvailable = trayAvailable;
    env.pointer = [] { return QPointF(QCursor::pos()); };
    return env;
}

} // namespace

OverlayRecordingFraming::OverlayRecordingFraming(AppModel& model, ScreenCapture& screen, WindowVisibility* windows,
                                                 const ShareableContent& content, CaptureSource source,
                                                 CaptureFormat format, bool trayAvailable, StepGuideRecording* guide)
    : model_(model, [this] { return overlay_.preparing(); }),
      overlay_(std::move(source), &model_, format, environmentFor(screen, windows, content, trayAvailable, guide))
{
}

OverlayRecordingFraming::~OverlayRecordingFraming() = default;

Task<std::optional<CaptureSource>> OverlayRecordingFraming::prepare()
{
    co_return co_await overlay_.prepare();
}

void OverlayRecordingFraming::clearOfVideo()
{
    overlay_.update();
    // Hidden windows leave the screen once the server has handled the requests.
    QGuiApplication::sync();
}
