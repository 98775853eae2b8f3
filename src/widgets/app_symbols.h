#pragma once

#include <QString>

#include <functional>

class QPainter;

// The symbols of the main window, the capture panel and the settings, drawn like the editor's
// on a 20 × 20 grid with the painter's pen, black fills. Empty for an unknown name.
namespace AppSymbols {

std::function<void(QPainter&)> drawing(const QString& name);

} // namespace AppSymbols
