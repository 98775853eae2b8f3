#include "model/recorded_click.h"

#include "model/json_codec.h"

QJsonObject RecordedClick::toJson() const
{
    JsonWriter w;
    w.put("time", time);
    w.put("x", x);
    w.put("y", y);
    w.put("button", button);
    return w.object();
}

RecordedClick RecordedClick::fromJson(const JsonReader& r)
{
    return {r.required<double>("time"), r.required<double>("x"), r.required<double>("y"), r.required<qint64>("button")};
}
