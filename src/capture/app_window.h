#pragma once

#include <QList>

#include <cstdint>

class QWindow;

// What the capture rules need to know of one of this process's windows.
struct AppWindow {
    std::uint32_t windowID = 0;
    bool panel = false; // floating controls, badges, selection overlays, popups
    int level = 0;      // 0 is the normal level; above it floats
    bool titled = true; // has a title bar
    bool sheet = false; // a window-modal dialog attached to another window
    bool visible = false;
    bool shareable = false; // the demonstration mode let it into captures

    friend bool operator==(const AppWindow&, const AppWindow&) = default;
};

namespace AppWindows {

// The name of the window property that marks a window shareable.
inline constexpr const char* shareableProperty = "kelvoranShareable";

AppWindow describe(const QWindow& window);
// This process's top-level windows that exist on the display, in the application's order.
QList<AppWindow> current();

} // namespace AppWindows
