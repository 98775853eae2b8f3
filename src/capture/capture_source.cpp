#include "capture/capture_source.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounded toward zero to an even number, at least 2 (also for sizes that are not numbers).
int evenAtLeastTwo(double value)
{
    if (!(value >= 2))
        return 2;
    const auto whole = static_cast<long long>(std::min(value, 1e9));
    return int(whole - whole % 2);
}

} // namespace

QSize CaptureSource::outputSize() const
{
    const double s = std::min(1.0, 3840.0 / std::max(size.width(), size.height()));
    const int w = evenAtLeastTwo(size.width() * s);
    const int h = evenAtLeastTwo(size.height() * s);
    const double cw = windowCrop ? windowCrop->width() : 1.0;
    const double ch = windowCrop ? windowCrop->height() : 1.0;
    return QSize(evenAtLeastTwo(w * cw), evenAtLeastTwo(h * ch));
}
