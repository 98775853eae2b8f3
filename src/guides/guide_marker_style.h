#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

class JsonReader;

// The pointer drawn on every step image of a guide: an arrow to the click and, for the badge
// designs, the step number at its tail.
struct GuideMarkerStyle {
    QString color = QStringLiteral("6048D9"); // six hexadecimal digits
    QString design = QStringLiteral("circle"); // "circle", "square" or "arrow"; other texts draw a badge too
    double scale = 1.0;                         // the editor offers 0.7 ... 1.6

    // Where the badge sits for a click (both normalized, top-left origin) on an image of
    // `imageSize` pixels: toward the middle of the image, kept 5 % from its edges.
    QPointF labelPoint(const QPointF& click, const QSizeF& imageSize) const;
    // The pointer's line width as a fraction of the image width.
    double strokeWidth(double imageWidth) const;
    // Whether a numbered badge is drawn at all.
    bool showsNumber() const { return design != QLatin1String("arrow"); }

    QJsonObject toJson() const;
    static GuideMarkerStyle fromJson(const JsonReader& reader);

    bool operator==(const GuideMarkerStyle&) const = default;
};
