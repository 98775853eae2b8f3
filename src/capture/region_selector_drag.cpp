#include "capture/region_selector_drag.h"

#include "model/capture_geometry.h"

namespace {

// A selection must be larger than this in both directions to be taken.
constexpr double smallestSide = 8.0;

} // namespace

void RegionSelectorDrag::press(QPointF point)
{
    anchor_ = point;
    selection_ = QRectF();
}

void RegionSelectorDrag::drag(QPointF pointer, const QRectF& bounds)
{
    if (!anchor_)
        return;
    selection_ = CaptureGeometry::dragRect(*anchor_, pointer, ratio_, bounds);
}

std::optional<QRectF> RegionSelectorDrag::release() const
{
    if (selection_.width() > smallestSide && selection_.height() > smallestSide)
        return selection_;
    return std::nullopt;
}

QString RegionSelectorDrag::hintText() const
{
    if (selection_.isEmpty())
        return QStringLiteral("Drag to select a region   \u2022   Esc to cancel");
    return QStringLiteral("%1 \u00d7 %2   \u2022   Release to capture")
        .arg(static_cast<long long>(selection_.width()))
        .arg(static_cast<long long>(selection_.height()));
}
