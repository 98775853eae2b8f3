#include "guides/guide_step.h"

#include "model/json_codec.h"

GuideStep::GuideStep(QString instruction, QByteArray imagePNG, QPointF click)
    : id(QUuid::createUuid()), instruction(std::move(instruction)), imagePNG(std::move(imagePNG)), click(click)
{
}

QJsonObject GuideStep::toJson() const
{
    JsonWriter w;
    w.put("id", id);
    w.put("instruction", instruction);
    w.put("imagePNG", imagePNG);
    w.put("click", click);
    w.putOptional("actionEvidence", actionEvidence);
    w.putOptional("generatedInstruction", generatedInstruction);
    return w.object();
}

GuideStep GuideStep::fromJson(const JsonReader& r)
{
    GuideStep s;
    s.id = r.required<QUuid>("id");
    s.instruction = r.required<QString>("instruction");
    s.imagePNG = r.required<QByteArray>("imagePNG");
    s.click = r.required<QPointF>("click");
    s.actionEvidence = r.optional<QString>("actionEvidence");
    s.generatedInstruction = r.optional<bool>("generatedInstruction");
    return s;
}
