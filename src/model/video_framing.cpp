#include "model/video_framing.h"

#include "model/json_codec.h"

QJsonObject VideoFraming::toJson() const
{
    JsonWriter w;
    w.put("fill", fill);
    w.put("zoom", zoom);
    w.put("x", x);
    w.put("y", y);
    return w.object();
}

VideoFraming VideoFraming::fromJson(const JsonReader& reader)
{
    VideoFraming framing;
    framing.fill = reader.required<bool>("fill");
    framing.zoom = reader.required<double>("zoom");
    framing.x = reader.required<double>("x");
    framing.y = reader.required<double>("y");
    return framing;
}
