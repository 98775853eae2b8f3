#pragma once

#include <QString>

#include <functional>

class QPainter;

// The symbols of the video editor's header, tab bar and timeline row, drawn like the
// others of PaletteIcon (black ink, 20 × 20 points, the painter's pen set). Empty for any
// other name.
namespace PaletteIconDrawings {

std::function<void(QPainter&)> videoEditor(const QString& symbolName);

} // namespace PaletteIconDrawings
