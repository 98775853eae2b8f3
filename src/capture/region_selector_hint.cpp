#include "capture/region_selector_hint.h"

namespace RegionSelectorHint {

// The pill's bottom edge is 85 points from the top of the overlay.
constexpr double bottomFromTop = 85;

QRectF pill(const QRectF& bounds, double textWidth)
{
    return QRectF(bounds.center().x() - textWidth / 2 - padding, bounds.top() + bottomFromTop - height,
                  textWidth + 2 * padding, height);
}

QRectF textBox(const QRectF& pill, double textWidth, double textHeight)
{
    return QRectF(pill.left() + padding, pill.bottom() - textBaseline - textHeight, textWidth, textHeight);
}

} // namespace RegionSelectorHint
