#pragma once

#include <QList>

#include <cstdint>

// Takes windows of this process off the screen for a moment and puts them back.
class WindowVisibility {
public:
    virtual ~WindowVisibility() = default;

    // Hides those of `windowIDs` that are on screen and returns them; when it returns,
    // the display server has taken them off.
    virtual QList<std::uint32_t> hideWindows(const QList<std::uint32_t>& windowIDs) = 0;
    virtual void showWindows(const QList<std::uint32_t>& windowIDs) = 0;
    // Keeps the window on every workspace of the desktop. Nothing where there are none.
    virtual void showOnAllDesktops(std::uint32_t windowID) { (void)windowID; }
};
