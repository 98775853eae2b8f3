#pragma once

// Sliders move in whole steps; a scale maps the fractional values they stand for onto them.
// Stored values come from files and may be anything: not-a-number gives 0 and values beyond
// the integer range give its nearest end.
namespace SliderValue {

// The nearest step for `value`.
int position(double value, int scale);
double value(int position, int scale);

} // namespace SliderValue
