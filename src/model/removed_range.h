#pragma once

#include <QUuid>

class JsonReader;
class QJsonObject;

// A section the user deleted from a recording. Kept exactly as made; the timeline math
// ignores ranges that are not finite or not ascending.
struct RemovedRange {
    QUuid id;
    double start = 0;
    double end = 0;

    RemovedRange() = default;
    RemovedRange(double start, double end) : id(QUuid::createUuid()), start(start), end(end) {}

    QJsonObject toJson() const;
    static RemovedRange fromJson(const JsonReader& reader);

    friend bool operator==(const RemovedRange&, const RemovedRange&) = default;
};
