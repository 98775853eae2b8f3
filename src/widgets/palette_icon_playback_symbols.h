#pragma once

#include <QString>

#include <functional>

class QPainter;

// The symbols of the preview's playback controls, drawn like the others of PaletteIcon
// (black ink, 20 × 20 points, the painter's pen set). Empty for any other name.
namespace PaletteIconDrawings {

std::function<void(QPainter&)> playback(const QString& symbolName);

} // namespace PaletteIconDrawings
