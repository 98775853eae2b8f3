#include "capture/recording_click_monitor.h"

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
    QRectF area;
    if (!source.isWindow()) {
        const double scale = source.filter ? source.filter->pointPixelScale : source.region.scale;
        const QPointF origin = source.filter ? QPointF(source.filter->display.frame.topLeft()) : QPointF();
        const QRectF& r = source.region.rect;
        area = QRectF(origin + r.topLeft() * scale, r.size() * scale);
    } else {
        if (!source.windowID || !windowFrame || !source.windowFrame || windowFrame->size() != source.windowFrame->size())
            return std::nullopt;
        // Only a press that reaches the recorded window itself, not one on a window above it.
        if (!click.windowsUnder.contains(*source.windowID))
            return std::nullopt;
        const QRectF c = source.windowCrop.value_or(QRectF(0, 0, 1, 1));
        const QRectF& f = *windowFrame;
        area = QRectF(f.left() + f.width() * c.left(), f.top() + f.height() * c.top(), c.width() * f.width(),
                      f.height() * c.height());
    }
    return ClickTimeline::normalizedPoint(click.position, area);
}
