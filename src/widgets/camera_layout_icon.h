#pragma once

#include "model/camera_layout.h"

#include <QColor>
#include <QIcon>

// A small picture of a camera layout: the canvas outlined, the screen's place hatched and
// the camera's place filled, as the recording will arrange them.
namespace CameraLayoutIcon {

constexpr int width = 20;
constexpr int height = 14;

QIcon icon(CameraLayout layout, const QColor& ink);

} // namespace CameraLayoutIcon
