#include "capture/recording_presets.h"

#include "model/json_codec.h"
#include "platform/defaults.h"

RecordingPresets::RecordingPresets(Defaults& defaults) : defaults_(defaults) {}

QList<RecordingPreset> RecordingPresets::saved() const
{
    const QJsonValue data = defaults_.json(key);
    if (!data.isArray())
        return {};
    try {
        return Json::fromValue<QList<RecordingPreset>>(data);
    } catch (const KelvError&) {
        return {};
    }
}

bool RecordingPresets::save(RecordingPreset current, const QString& name)
{
    name_ = name;
    current.name = name.trimmed();
    if (current.name.isEmpty())
        return false;
    QList<RecordingPreset> presets = saved();
    presets.append(current);
    store(presets);
    return true;
}

void RecordingPresets::remove(const QUuid& id)
{
    QList<RecordingPreset> presets = saved();
    presets.removeIf([&](const RecordingPreset& p) { return p.id == id; });
    store(presets);
}

void RecordingPresets::store(const QList<RecordingPreset>& presets)
{
    try {
        defaults_.setJsonText(key, Json::encode(presets, Json::Compact));
    } catch (const KelvError&) {
    }
}

QList<RecordingPresets::MenuItem> RecordingPresets::menu() const
{
    QList<MenuItem> items;
    for (const RecordingPreset& preset : RecordingPreset::builtIn())
        items.append({MenuItem::apply, preset.name, preset, {}});
    const QList<RecordingPreset> mine = saved();
    if (!mine.isEmpty()) {
        items.append({MenuItem::divider, {}, {}, {}});
        for (const RecordingPreset& preset : mine)
            items.append({MenuItem::apply, preset.name, preset, {}});
    }
    items.append({MenuItem::divider, {}, {}, {}});
    items.append({MenuItem::saveCurrent, QStringLiteral("Save current settings…"), {}, {}});
    if (!mine.isEmpty())
        items.append({MenuItem::removeSubmenu, QStringLiteral("Remove saved preset"), {}, mine});
    return items;
}
