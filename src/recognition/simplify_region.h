#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>

// One area of a screenshot that can become a simplify block: a text line ("text"), an object
// the pixel analysis found ("graphic"), or a box the user drew ("panel"). `rect` is a
// fraction of the picture, origin at its top-left corner.
struct SimplifyRegion {
    QUuid id;
    QRectF rect;
    QString kind;

    bool operator==(const SimplifyRegion&) const = default;
};
