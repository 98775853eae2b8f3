#pragma once

#include <QString>
#include <QUuid>

class JsonReader;
class QJsonObject;

// One timed caption of a recording; the end is exclusive.
struct VideoCaption {
    QUuid id;
    double start = 0;
    double end = 0;
    QString text;

    VideoCaption() = default;
    VideoCaption(double start, double end, QString text)
        : id(QUuid::createUuid()), start(start), end(end), text(std::move(text))
    {
    }

    QJsonObject toJson() const;
    static VideoCaption fromJson(const JsonReader& reader);

    friend bool operator==(const VideoCaption&, const VideoCaption&) = default;
};
