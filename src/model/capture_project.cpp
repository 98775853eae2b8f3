#include "model/capture_project.h"

#include "model/json_codec.h"

namespace {

const QString videoKind = QStringLiteral("video");

} // namespace

CaptureProject::CaptureProject(QString name, QString kind, double width, double height)
    : id(QUuid::createUuid()), name(std::move(name)), date(Timestamp::now()), kind(std::move(kind)), width(width),
      height(height)
{
}

bool CaptureProject::isVideo() const
{
    return kind == videoKind;
}

QSizeF CaptureProject::size() const
{
    return {width, height};
}

QString CaptureProject::exportFileName(const QString& extension) const
{
    // Path and line separators would make the name a path or break it over lines.
    QString base = name;
    for (QChar& c : base) {
        if (c == u'/' || c == u':' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    base = base.trimmed();
    if (base.isEmpty())
        base = isVideo() ? QStringLiteral("Recording") : QStringLiteral("Screenshot");
    if (base.toLower().endsWith(u'.' + extension.toLower()))
        return base;
    return base + u'.' + extension;
}

QJsonObject CaptureProject::toJson() const
{
    JsonWriter w;
    w.put("version", version);
    w.put("id", id);
    w.put("name", name);
    w.put("date", date);
    w.put("kind", kind);
    w.put("width", width);
    w.put("height", height);
    w.put("duration", duration);
    w.putOptional("image", image);
    w.putOptional("savedImagePath", savedImagePath);
    w.putOptional("savedImageBookmark", savedImageBookmark);
    w.putOptional("screen", screen);
    w.putOptional("camera", camera);
    w.putOptional("microphone", microphone);
    w.putOptional("systemAudio", systemAudio);
    w.put("annotations", annotations);
    w.putOptional("clicks", clicks);
    w.putOptional("guideBookmark", guideBookmark);
    w.putOptional("crop", crop);
    w.putOptional("branding", branding);
    w.put("edits", edits);
    w.put("favorite", favorite);
    return w.object();
}

CaptureProject CaptureProject::fromJson(const JsonReader& reader)
{
    CaptureProject project;
    project.version = reader.required<qint64>("version");
    project.id = reader.required<QUuid>("id");
    project.name = reader.required<QString>("name");
    project.date = reader.required<Timestamp>("date");
    project.kind = reader.required<QString>("kind");
    // A library holds thousands of records of a few kinds: they share one text each.
    for (const QString& known : {QStringLiteral("image"), QStringLiteral("video")}) {
        if (project.kind == known)
            project.kind = known;
    }
    project.width = reader.required<double>("width");
    project.height = reader.required<double>("height");
    project.duration = reader.required<double>("duration");
    project.image = reader.optional<QString>("image");
    project.savedImagePath = reader.optional<QString>("savedImagePath");
    project.savedImageBookmark = reader.optional<QByteArray>("savedImageBookmark");
    project.screen = reader.optional<MediaFile>("screen");
    project.camera = reader.optional<MediaFile>("camera");
    project.microphone = reader.optional<MediaFile>("microphone");
    project.systemAudio = reader.optional<MediaFile>("systemAudio");
    project.annotations = reader.required<QList<Markup>>("annotations");
    project.clicks = reader.optional<QList<RecordedClick>>("clicks");
    project.guideBookmark = reader.optional<QByteArray>("guideBookmark");
    project.crop = reader.optional<QRectF>("crop");
    project.branding = reader.optional<CaptureBranding>("branding");
    project.edits = reader.required<VideoEdits>("edits");
    project.favorite = reader.required<bool>("favorite");
    return project;
}
