#pragma once

#include <QJsonObject>

class JsonReader;

// A mouse press noted during a recording: its time on the recording's own time axis (pauses
// taken out) and its place as fractions of the captured rectangle, y growing downward.
struct RecordedClick {
    double time = 0;
    double x = 0;
    double y = 0;
    qint64 button = 0; // the button number the system reported

    QJsonObject toJson() const;
    static RecordedClick fromJson(const JsonReader& reader);

    bool operator==(const RecordedClick&) const = default;
};
