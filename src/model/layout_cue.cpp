#include "model/layout_cue.h"

#include "model/json_codec.h"

QJsonObject LayoutCue::toJson() const
{
    JsonWriter w;
    w.put("id", id);
    w.put("time", time);
    w.put("layout", layout);
    w.putOptional("corner", corner);
    return w.object();
}

LayoutCue LayoutCue::fromJson(const JsonReader& reader)
{
    LayoutCue cue;
    cue.id = reader.required<QUuid>("id");
    cue.time = reader.required<double>("time");
    cue.layout = reader.required<CameraLayout>("layout");
    cue.corner = reader.optional<qint64>("corner");
    return cue;
}
