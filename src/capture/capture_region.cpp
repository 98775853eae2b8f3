#include "capture/capture_region.h"

QRectF CaptureRegion::pixelRect() const
{
    return QRectF(rect.topLeft() * scale, rect.size() * scale);
}
