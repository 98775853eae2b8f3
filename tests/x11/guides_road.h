#pragma once

// The guides page of a main window placed at the screen's corner at 1190 × 780.
#include <QColor>
#include <QImage>
#include <QPoint>

namespace GuidesRoad {

// "Step guides" in the sidebar.
constexpr QPoint sidebarEntry(83, 205);
// "Edit" on the list's first row.
constexpr QPoint firstRowEdit(1077, 196);

// The list of guides shows: its "New guide" button is drawn in the selected violet.
inline bool showsList(const QImage& screen)
{
    const QColor c = screen.pixelColor(1100, 56);
    return c.blue() > 150 && c.red() < 120 && c.green() < 110;
}

} // namespace GuidesRoad
