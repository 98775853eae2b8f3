#include "capture/input_level_meter.h"

#include <algorithm>
#include <cmath>

long long InputLevelMeter::decibels() const
{
    // Truncated toward zero, so a level just above silence reads -59 rather than -60.
    return static_cast<long long>(std::trunc(std::min(level, 1.0) * 60 - 60));
}

QString InputLevelMeter::valueText() const
{
    return silent() ? QStringLiteral("Silent") : QStringLiteral("%1 dB").arg(decibels());
}

QString InputLevelMeter::accessibilityLabel() const
{
    return title + QStringLiteral(" input level");
}

QString InputLevelMeter::accessibilityValue() const
{
    return silent() ? QStringLiteral("Silent") : QStringLiteral("%1 decibels").arg(decibels());
}

bool InputLevelMeter::isLit(int segment) const
{
    return level > double(segment) / segmentCount;
}

InputLevelMeter::Tone InputLevelMeter::tone(int segment)
{
    if (segment < 18)
        return Tone::green;
    return segment < 22 ? Tone::yellow : Tone::red;
}
