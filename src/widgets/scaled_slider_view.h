#pragma once

#include <QString>

class QSlider;
class QWidget;

// A horizontal slider for a fractional value from `from` to `to`, moving in steps of
// 1 / `scale` (see SliderValue); the arrow keys move it by a two-hundredth of its range,
// Page Up and Down by a twentieth.
QSlider* scaledSlider(const QString& objectName, const QString& accessibleName, double from, double to, int scale,
                      QWidget* parent);
