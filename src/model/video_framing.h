#pragma once

class JsonReader;
class QJsonObject;

// How one picture sits in its layout rectangle. Stored unclamped; the composition keeps
// zoom within 1…4 and the offsets within −1…1.
struct VideoFraming {
    bool fill = false;
    double zoom = 1;
    double x = 0;
    double y = 0;

    QJsonObject toJson() const;
    static VideoFraming fromJson(const JsonReader& reader);

    friend bool operator==(const VideoFraming&, const VideoFraming&) = default;
};
