#include "capture/window_frame_lookup.h"

#include "platform/screen_capture.h"

namespace WindowFrameLookup {

std::optional<QRectF> usableFrame(const std::optional<QRectF>& frame)
{
    if (!frame || !(frame->width() > 8) || !(frame->height() > 8))
        return std::nullopt;
    return frame;
}

std::optional<QRectF> windowFrame(ScreenCapture& screen, std::uint32_t windowID)
{
    return usableFrame(screen.windowFrame(windowID));
}

} // namespace WindowFrameLookup
