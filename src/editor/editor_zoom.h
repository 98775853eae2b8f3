#pragma once

#include <QString>

// The editor's zoom steps: factors of 1.5 between fit (1) and 16.
namespace EditorZoom {

constexpr double fit = 1;
constexpr double maximum = 16;
constexpr double step = 1.5;

double zoomedIn(double zoom);
double zoomedOut(double zoom);
// "Fit" at exactly 1, else the whole percentage, truncated ("1139%").
QString label(double zoom);

} // namespace EditorZoom
