#pragma once

#include <QRectF>

#include <cstdint>
#include <optional>

class ScreenCapture;

// The current frame of one window, for whatever follows a recorded window. Callable from any
// thread.
namespace WindowFrameLookup {

// The frame in global points (top-left origin) while the window is on screen and more than
// 8 points in each direction; nothing otherwise, also when the window is gone.
std::optional<QRectF> windowFrame(ScreenCapture& screen, std::uint32_t windowID);
// The rule above applied to a frame read elsewhere.
std::optional<QRectF> usableFrame(const std::optional<QRectF>& frame);

} // namespace WindowFrameLookup
