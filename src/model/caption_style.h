#pragma once

#include <QString>

class JsonReader;
class QJsonObject;

// The look of the captions. Unknown position or colour values are kept as read; the painter
// draws them at the bottom and in white.
struct CaptionStyle {
    double scale = 1.0;
    QString position = QStringLiteral("bottom");
    QString color = QStringLiteral("white");
    bool background = true;

    QJsonObject toJson() const;
    static CaptionStyle fromJson(const JsonReader& reader);

    friend bool operator==(const CaptionStyle&, const CaptionStyle&) = default;
};
