#include "widgets/slider_value.h"

#include <cmath>
#include <limits>

namespace SliderValue {

namespace {

int clamped(double whole)
{
    if (std::isnan(whole))
        return 0;
    if (whole >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (whole <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(whole);
}

} // namespace

int position(double value, int scale)
{
    return clamped(std::round(value * scale));
}

double value(int position, int scale)
{
    return double(position) / scale;
}

} // namespace SliderValue
