#include "model/removed_range.h"

#include "model/json_codec.h"

QJsonObject RemovedRange::toJson() const
{
    JsonWriter w;
    w.put("id", id);
    w.put("start", start);
    w.put("end", end);
    return w.object();
}

RemovedRange RemovedRange::fromJson(const JsonReader& reader)
{
    RemovedRange range;
    range.id = reader.required<QUuid>("id");
    range.start = reader.required<double>("start");
    range.end = reader.required<double>("end");
    return range;
}
