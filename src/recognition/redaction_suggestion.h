#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>

// One area of a screenshot that holds private text, offered for a solid redaction. `rect`
// is a fraction of the picture, origin at its top-left corner.
struct RedactionSuggestion {
    QUuid id;
    QString category; // the labels of the kinds found, joined with ", "
    QRectF rect;

    // A suggestion with a new id.
    RedactionSuggestion(QString category, QRectF rect)
        : id(QUuid::createUuid()), category(std::move(category)), rect(rect)
    {
    }
};
