#include "model/click_effects.h"

#include "model/json_codec.h"

QJsonObject ClickEffects::toJson() const
{
    JsonWriter w;
    w.put("enabled", enabled);
    w.put("style", style);
    w.put("color", color);
    w.put("size", size);
    return w.object();
}

ClickEffects ClickEffects::fromJson(const JsonReader& r)
{
    return {r.required<bool>("enabled"), r.required<ClickStyle>("style"), r.required<QString>("color"),
            r.required<double>("size")};
}
