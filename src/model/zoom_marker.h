#pragma once

#include <QJsonObject>
#include <QUuid>

class JsonReader;

// A timed zoom of the whole frame toward a focus point, easing in and out.
struct ZoomMarker {
    QUuid id;
    double start = 0;   // zoom begins (factor 1)
    double end = 0;     // back to factor 1; exclusive
    double scale = 1.6; // peak factor, effective range 1...3
    double x = 0.5;     // focus, fraction of the frame width
    double y = 0.5;     // focus, fraction of the frame height, 0 at the top

    ZoomMarker() = default;
    // A new marker with a fresh id, scale 1.6, focused on the centre.
    ZoomMarker(double start, double end);

    // The zoom factor at `t`; 1 outside the marker or when it cannot zoom.
    double zoomFactor(double t) const;

    QJsonObject toJson() const;
    static ZoomMarker fromJson(const JsonReader& reader);

    bool operator==(const ZoomMarker&) const = default;
};
