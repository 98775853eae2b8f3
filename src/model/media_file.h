#pragma once

#include <QString>

class JsonReader;
class QJsonObject;

// One track file of a recording package and where it starts on the recording's time axis.
struct MediaFile {
    QString name;
    double offset = 0;

    QJsonObject toJson() const;
    static MediaFile fromJson(const JsonReader& reader);
};
