#include "capture/pinned_screenshot.h"

#include "capture/pinned_screenshot_panel.h"
#include "platform/window_visibility.h"

#include <algorithm>
#include <cmath>

PinnedScreenshot& PinnedScreenshot::shared()
{
    static PinnedScreenshot* instance = new PinnedScreenshot; // lives as long as the process
    return *instance;
}

PinnedScreenshot::PinnedScreenshot() = default;

PinnedScreenshot::~PinnedScreenshot()
{
    qDeleteAll(panels_);
}

QSize PinnedScreenshot::contentSize(const QSizeF& points)
{
    const double w = points.width();
    const double h = points.height();
    const double longest = std::max(w, h);
    const double scale = longest > 0 ? std::min(600.0 / longest, 1.0) : 1.0;
    return QSize(int(std::lround(std::max(w * scale, 180.0))), int(std::lround(std::max(h * scale, 100.0))));
}

void PinnedScreenshot::pin(const QImage& image)
{
    auto* panel = new PinnedScreenshotPanel(image, contentSize(image.deviceIndependentSize()));
    connect(panel, &PinnedScreenshotPanel::closing, this, [this, panel] { forget(panel); });
    panels_.append(panel);
    panel->showCentred();
    if (windows_)
        windows_->showOnAllDesktops(std::uint32_t(panel->winId()));
}

void PinnedScreenshot::forget(PinnedScreenshotPanel* panel)
{
    panels_.removeAll(panel);
    panel->deleteLater();
}
