#include "model/caption_style.h"

#include "model/json_codec.h"

QJsonObject CaptionStyle::toJson() const
{
    JsonWriter w;
    w.put("scale", scale);
    w.put("position", position);
    w.put("color", color);
    w.put("background", background);
    return w.object();
}

CaptionStyle CaptionStyle::fromJson(const JsonReader& reader)
{
    CaptionStyle style;
    style.scale = reader.required<double>("scale");
    style.position = reader.required<QString>("position");
    style.color = reader.required<QString>("color");
    style.background = reader.required<bool>("background");
    return style;
}
