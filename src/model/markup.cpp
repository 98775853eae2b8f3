#include "model/markup.h"

#include "model/exact_geometry.h"
#include "model/json_codec.h"

Markup::Markup(MarkupTool tool, QList<QPointF> points, QString color)
    : Markup(tool, std::move(points), QString(), std::move(color))
{
}

Markup::Markup(MarkupTool tool, QList<QPointF> points, QString text, QString color, double width)
    : id(QUuid::createUuid()), tool(tool), points(std::move(points)), text(std::move(text)), color(std::move(color)),
      width(width)
{
}

QJsonObject Markup::toJson() const
{
    JsonWriter w;
    w.put("id", id);
    w.put("tool", tool);
    w.put("points", points);
    w.put("text", text);
    w.put("color", color);
    w.put("width", width);
    w.putOptional("fontSize", fontSize);
    w.putOptional("rotation", rotation);
    w.putOptional("blurRadius", blurRadius);
    w.putOptional("style", style);
    w.putOptional("sourceRect", sourceRect);
    return w.object();
}

Markup Markup::fromJson(const JsonReader& r)
{
    Markup m;
    m.id = r.required<QUuid>("id");
    m.tool = r.required<MarkupTool>("tool");
    m.points = r.required<QList<QPointF>>("points");
    m.text = r.required<QString>("text");
    m.color = r.required<QString>("color");
    m.width = r.required<double>("width");
    m.fontSize = r.optional<double>("fontSize");
    m.rotation = r.optional<double>("rotation");
    m.blurRadius = r.optional<double>("blurRadius");
    m.style = r.optional<MarkupStyle>("style");
    m.sourceRect = r.optional<QRectF>("sourceRect");
    return m;
}

bool Markup::operator==(const Markup& other) const
{
    return id == other.id && tool == other.tool && ExactGeometry::equal(points, other.points) && text == other.text
           && color == other.color && width == other.width && fontSize == other.fontSize && rotation == other.rotation
           && blurRadius == other.blurRadius && style == other.style
           && ExactGeometry::equal(sourceRect, other.sourceRect);
}
