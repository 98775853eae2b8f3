#pragma once

#include <functional>

class QSlider;

// Wires a slider of an inspector panel: `moved` takes every new position, so what the slider
// edits follows a drag live, and `finished` follows once per finished edit: at the release of
// a drag, and after each step the user makes without holding the slider (an arrow key, Page
// Up or Down, Home or End, the wheel, a click on the groove). Values set by the program are
// moved but never finished.
void bindSlider(QSlider* slider, std::function<void(int)> moved, std::function<void()> finished);
