#include "model/walkthrough_cue.h"

#include "model/json_codec.h"

#include <cmath>

WalkthroughCue::WalkthroughCue(double start, double end, QString text, bool click)
    : id(QUuid::createUuid()), start(start), end(end), text(std::move(text)), click(click)
{
}

bool WalkthroughCue::isActive(double t) const
{
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    return start <= t && t < end;
}

QJsonObject WalkthroughCue::toJson() const
{
    JsonWriter w;
    w.put("id", id);
    w.put("start", start);
    w.put("end", end);
    w.put("text", text);
    w.put("click", click);
    w.put("x", x);
    w.put("y", y);
    return w.object();
}

WalkthroughCue WalkthroughCue::fromJson(const JsonReader& r)
{
    WalkthroughCue cue;
    cue.id = r.required<QUuid>("id");
    cue.start = r.required<double>("start");
    cue.end = r.required<double>("end");
    cue.text = r.required<QString>("text");
    cue.click = r.required<bool>("click");
    cue.x = r.required<double>("x");
    cue.y = r.required<double>("y");
    return cue;
}
