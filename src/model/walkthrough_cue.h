#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

class JsonReader;

// A note card or click marker drawn over a recording from `start` up to (not including) `end`.
// The position is the card's centre or the marker's point, as fractions of the frame,
// y growing downward.
struct WalkthroughCue {
    QUuid id;
    double start = 0;
    double end = 0;
    QString text; // kept for click markers too
    bool click = false;
    double x = 0.5;
    double y = 0.5;

    WalkthroughCue() = default;
    // A new cue with a fresh id at the frame centre.
    WalkthroughCue(double start, double end, QString text, bool click);

    bool isActive(double t) const;

    QJsonObject toJson() const;
    static WalkthroughCue fromJson(const JsonReader& reader);

    bool operator==(const WalkthroughCue&) const = default;
};
