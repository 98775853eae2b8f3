#pragma once

#include <QList>
#include <QString>

// The kelvoran: addresses a Stream Deck key or a launcher can open, in the order the
// Stream Deck tab lists them.
struct StreamDeckAction {
    QString title;
    QString address;
};

inline const QList<StreamDeckAction>& streamDeckActions()
{
    static const QList<StreamDeckAction> rows = {
        {QStringLiteral("Screenshot to editor"), QStringLiteral("kelvoran://capture?destination=editor")},
        {QStringLiteral("Screenshot to clipboard"), QStringLiteral("kelvoran://capture?destination=clipboard")},
        {QStringLiteral("Start recording"), QStringLiteral("kelvoran://record")},
        {QStringLiteral("Stop recording"), QStringLiteral("kelvoran://stop")},
        {QStringLiteral("Pause or resume"), QStringLiteral("kelvoran://pause")},
        {QStringLiteral("Picture in picture"), QStringLiteral("kelvoran://layout?mode=pip")},
        {QStringLiteral("Camera full screen"), QStringLiteral("kelvoran://layout?mode=camera")},
        {QStringLiteral("Screen full screen"), QStringLiteral("kelvoran://layout?mode=screen")},
        {QStringLiteral("Add scroll frame"), QStringLiteral("kelvoran://scroll")},
    };
    return rows;
}
