#include "app/current_source_framing.h"

#include "capture/capture_service.h"

#include <algorithm>

CurrentSourceFraming::CurrentSourceFraming(const CaptureService& capture, CaptureSource source, CaptureFormat format)
    : capture_(capture), source_(std::move(source)), format_(format)
{
}

Task<std::optional<CaptureSource>> CurrentSourceFraming::prepare()
{
    co_return source_;
}

bool CurrentSourceFraming::sourceUnavailable() const
{
    ShareableContent content;
    try {
        content = capture_.shareableContent();
    } catch (...) {
        return true;
    }
    if (source_.windowID) {
        return std::none_of(content.windows.begin(), content.windows.end(),
                            [&](const ShareableWindow& w) { return w.windowID == *source_.windowID; });
    }
    return std::none_of(content.displays.begin(), content.displays.end(),
                        [&](const ShareableDisplay& d) { return d.displayID == source_.region.displayID; });
}
