#include "model/markup_style.h"

#include "model/json_codec.h"

QJsonObject MarkupStyle::toJson() const
{
    JsonWriter w;
    w.put("fontName", fontName);
    w.put("bold", bold);
    w.put("fill", fill);
    w.put("fillColor", fillColor);
    w.put("outline", outline);
    w.put("textOutline", textOutline);
    w.put("outlineColor", outlineColor);
    w.put("shadow", shadow);
    w.putOptional("simplifyKind", simplifyKind);
    w.putOptional("magnifierBorderColor", magnifierBorderColor);
    w.putOptional("markerShape", markerShape);
    w.putOptional("magnification", magnification);
    w.putOptional("shadowColor", shadowColor);
    w.putOptional("shadowOpacity", shadowOpacity);
    w.putOptional("shadowBlur", shadowBlur);
    w.putOptional("shadowOffsetX", shadowOffsetX);
    w.putOptional("shadowOffsetY", shadowOffsetY);
    return w.object();
}

MarkupStyle MarkupStyle::fromJson(const JsonReader& r)
{
    MarkupStyle s;
    s.fontName = r.required<QString>("fontName");
    s.bold = r.required<bool>("bold");
    s.fill = r.required<bool>("fill");
    s.fillColor = r.required<QString>("fillColor");
    s.outline = r.required<bool>("outline");
    s.textOutline = r.required<bool>("textOutline");
    s.outlineColor = r.required<QString>("outlineColor");
    s.shadow = r.required<bool>("shadow");
    s.simplifyKind = r.optional<QString>("simplifyKind");
    s.magnifierBorderColor = r.optional<QString>("magnifierBorderColor");
    s.markerShape = r.optional<QString>("markerShape");
    s.magnification = r.optional<double>("magnification");
    s.shadowColor = r.optional<QString>("shadowColor");
    s.shadowOpacity = r.optional<double>("shadowOpacity");
    s.shadowBlur = r.optional<double>("shadowBlur");
    s.shadowOffsetX = r.optional<double>("shadowOffsetX");
    s.shadowOffsetY = r.optional<double>("shadowOffsetY");
    return s;
}
