#pragma once

#include "model/markup_style.h"
#include "model/markup_tool.h"

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

class JsonReader;

// One annotation on a screenshot. Points and rectangles are fractions of the image, origin
// at its top-left corner, y growing downward; widths are fractions of the image width.
struct Markup {
    // 0.6 % of the image width: redaction and simplify blocks, and the editor's first width.
    static constexpr double defaultWidth = 0.006;

    QUuid id;
    MarkupTool tool;
    QList<QPointF> points;
    QString text;  // text markups; the badge label of number markups
    QString color; // six hexadecimal digits
    double width = defaultWidth;
    std::optional<double> fontSize;
    std::optional<double> rotation; // degrees
    std::optional<double> blurRadius;
    std::optional<MarkupStyle> style; // absent: MarkupStyle()
    std::optional<QRectF> sourceRect; // magnifier: the area shown enlarged

    Markup() = default;
    // A new annotation with a fresh id.
    Markup(MarkupTool tool, QList<QPointF> points, QString color);
    Markup(MarkupTool tool, QList<QPointF> points, QString text, QString color, double width = defaultWidth);

    QJsonObject toJson() const;
    static Markup fromJson(const JsonReader& reader);

    // Field by field; coordinates exactly.
    bool operator==(const Markup& other) const;
};
