#pragma once

#include "model/timestamp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class JsonReader;

// One row of the recent-guides list: where the guide file is and what it held when the row
// was written. `path` is the row's identity.
struct GuideFileEntry {
    QString path;
    QByteArray bookmark;
    QString title;
    int count = 0;
    Timestamp updated;

    QJsonObject toJson() const;
    static GuideFileEntry fromJson(const JsonReader& reader);

    bool operator==(const GuideFileEntry&) const = default;
};
