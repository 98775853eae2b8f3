#include "model/recording_preset.h"

#include "model/json_codec.h"

RecordingPreset::RecordingPreset(QString name, QString format, bool camera, bool microphone, bool systemAudio,
                                 QString layout, bool clicks)
    : id(QUuid::createUuid()), name(std::move(name)), format(std::move(format)), camera(camera), microphone(microphone),
      systemAudio(systemAudio), layout(std::move(layout)), clicks(clicks)
{
}

QList<RecordingPreset> RecordingPreset::builtIn()
{
    return {
        {QStringLiteral("Portrait tutorial"), QStringLiteral("portrait"), true, true, false, QStringLiteral("pip"), true},
        {QStringLiteral("Screen and webcam"), QStringLiteral("landscape"), true, true, false, QStringLiteral("split"),
         true},
        {QStringLiteral("Support walkthrough"), QStringLiteral("landscape"), false, true, true,
         QStringLiteral("screen"), true},
    };
}

QJsonObject RecordingPreset::toJson() const
{
    JsonWriter w;
    w.put("id", id);
    w.put("name", name);
    w.put("format", format);
    w.put("camera", camera);
    w.put("microphone", microphone);
    w.put("systemAudio", systemAudio);
    w.put("layout", layout);
    w.put("clicks", clicks);
    w.put("corner", corner);
    w.put("cameraSize", cameraSize);
    w.put("clickStyle", clickStyle);
    w.put("clickColor", clickColor);
    w.put("clickSize", clickSize);
    return w.object();
}

RecordingPreset RecordingPreset::fromJson(const JsonReader& r)
{
    RecordingPreset p;
    p.id = r.required<QUuid>("id");
    p.name = r.required<QString>("name");
    p.format = r.required<QString>("format");
    p.camera = r.required<bool>("camera");
    p.microphone = r.required<bool>("microphone");
    p.systemAudio = r.required<bool>("systemAudio");
    p.layout = r.required<QString>("layout");
    p.clicks = r.required<bool>("clicks");
    p.corner = r.required<qint64>("corner");
    p.cameraSize = r.required<double>("cameraSize");
    p.clickStyle = r.required<QString>("clickStyle");
    p.clickColor = r.required<QString>("clickColor");
    p.clickSize = r.required<double>("clickSize");
    return p;
}
