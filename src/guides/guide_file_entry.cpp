#include "guides/guide_file_entry.h"

#include "model/json_codec.h"

QJsonObject GuideFileEntry::toJson() const
{
    JsonWriter w;
    w.put("path", path);
    w.put("bookmark", bookmark);
    w.put("title", title);
    w.put("count", count);
    w.put("updated", updated);
    return w.object();
}

GuideFileEntry GuideFileEntry::fromJson(const JsonReader& reader)
{
    GuideFileEntry entry;
    entry.path = reader.required<QString>("path");
    entry.bookmark = reader.required<QByteArray>("bookmark");
    entry.title = reader.required<QString>("title");
    entry.count = reader.required<int>("count");
    entry.updated = reader.required<Timestamp>("updated");
    return entry;
}
