#include "model/video_caption.h"

#include "model/json_codec.h"

QJsonObject VideoCaption::toJson() const
{
    JsonWriter w;
    w.put("id", id);
    w.put("start", start);
    w.put("end", end);
    w.put("text", text);
    return w.object();
}

VideoCaption VideoCaption::fromJson(const JsonReader& reader)
{
    VideoCaption caption;
    caption.id = reader.required<QUuid>("id");
    caption.start = reader.required<double>("start");
    caption.end = reader.required<double>("end");
    caption.text = reader.required<QString>("text");
    return caption;
}
