#pragma once

#include "model/camera_layout.h"

#include <QUuid>

#include <optional>

class JsonReader;
class QJsonObject;

// A change of camera layout: from `time` on, `layout` is in force, with the camera in
// `corner` (0 top-left … 3 bottom-right) or, when absent, in the edit state's own corner.
struct LayoutCue {
    QUuid id;
    double time = 0;
    CameraLayout layout = CameraLayout::screen;
    std::optional<qint64> corner;

    LayoutCue() = default;
    LayoutCue(double time, CameraLayout layout, std::optional<qint64> corner = std::nullopt)
        : id(QUuid::createUuid()), time(time), layout(layout), corner(corner)
    {
    }

    QJsonObject toJson() const;
    static LayoutCue fromJson(const JsonReader& reader);

    friend bool operator==(const LayoutCue&, const LayoutCue&) = default;
};
