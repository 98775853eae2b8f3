#include "capture/recording_click_monitor.h"

#include "capture/capture_area.h"
#include "capture/window_frame_lookup.h"
#include "model/click_timeline.h"

RecordingClickMonitor::RecordingClickMonitor(PointerClicks& clicks, ScreenCapture& screen,
                                             OwnWindowCapturable ownWindowCapturable)
    : clicks_(clicks), screen_(screen), ownWindowCapturable_(std::move(ownWindowCapturable))
{
}

RecordingClickMonitor::~RecordingClickMonitor()
{
    stop();
}

bool RecordingClickMonitor::start(const CaptureSource& area, Handler handler)
{
    stop();
    running_ = clicks_.start([this, area, handler = std::move(handler)](const PointerClick& click) {
        std::optional<QRectF> frame;
        if (area.isWindow() && area.windowID)
            frame = WindowFrameLookup::windowFrame(screen_, *area.windowID);
        if (auto point = place(area, click, frame, ownWindowCapturable_))
            handler(click.button, point->x(), point->y(), click.time);
    });
    return running_;
}

void RecordingClickMonitor::stop()
{
    if (running_)
        clicks_.stop();
    running_ = false;
}

std::optional<QPointF> RecordingClickMonitor::place(const CaptureSource& source, const PointerClick& click,
                                                    const std::optional<QRectF>& windowFrame,
                                                    const OwnWindowCapturable& ownWindowCapturable)
{
    if (click.ownWindow) {
        const std::uint32_t top = click.windowsUnder.isEmpty() ? 0 : click.windowsUnder.front();
        if (!ownWindowCapturable || !ownWindowCapturable(top))
            return std::nullopt;
    }
    if (source.isWindow()) {
        if (!source.windowID || !windowFrame || !source.windowFrame || windowFrame->size() != source.windowFrame->size())
            return std::nullopt;
        // Only a press that reaches the recorded window itself, not one on a window above it.
        if (!click.windowsUnder.contains(*source.windowID))
            return std::nullopt;
    }
    const QRectF area = CaptureArea::onScreen(source, windowFrame);
    return ClickTimeline::normalizedPoint(click.position, area);
}
