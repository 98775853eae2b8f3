#include "model/media_file.h"

#include "model/json_codec.h"

QJsonObject MediaFile::toJson() const
{
    JsonWriter w;
    w.put("name", name);
    w.put("offset", offset);
    return w.object();
}

MediaFile MediaFile::fromJson(const JsonReader& reader)
{
    MediaFile file;
    file.name = reader.required<QString>("name");
    file.offset = reader.required<double>("offset");
    return file;
}
