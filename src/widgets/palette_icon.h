#pragma once

#include <QIcon>
#include <QString>

// The editor's small line symbols, drawn here so they look the same on every desktop. Black
// ink on a clear ground, 20 × 20 points; the button style tints them. An unknown name gives a
// null icon.
namespace PaletteIcon {

constexpr int size = 20;

QIcon icon(const QString& symbolName);
// The same symbol in the colour of button text, for views that draw with the platform's style.
QIcon inked(const QString& symbolName);

} // namespace PaletteIcon
