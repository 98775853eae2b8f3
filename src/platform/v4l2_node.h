#pragma once

#include <QString>

#include <optional>

// The card name a V4L2 device node reports when it captures video; nothing for nodes that
// cannot be opened or that carry something else (each camera also has a metadata node).
std::optional<QString> v4l2CaptureCardName(const QString& path);
