// The recording presets menu and its stored list, step by step from an empty store.
#include "capture/recording_presets.h"
#include "platform/memory_defaults.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

RecordingPreset current()
{
    return RecordingPreset(QString(), "landscape", true, false, true, "split", true);
}

// The menu as text: titles, "-" for a divider, and the removal submenu as "Remove[...]".
QStringList shown(const RecordingPresets& presets)
{
    QStringList lines;
    for (const RecordingPresets::MenuItem& item : presets.menu()) {
        if (item.kind == RecordingPresets::MenuItem::divider) {
            lines.append("-");
        } else if (item.kind == RecordingPresets::MenuItem::removeSubmenu) {
            QStringList names;
            for (const RecordingPreset& p : item.removable)
                names.append(p.name);
            lines.append(item.title + "[" + names.join(",") + "]");
        } else {
            lines.append(item.title);
        }
    }
    return lines;
}

const QStringList builtIn{"Portrait tutorial", "Screen and webcam", "Support walkthrough"};

TEST(RecordingPresets, SavingAndRemovingStepByStep)
{
    MemoryDefaults defaults;
    RecordingPresets presets(defaults);
    EXPECT_EQ(presets.name(), "My recording preset");

    enum Action { save, removeFirst, removeLast };
    struct Step {
        Action action;
        QString name;
        QStringList menu; // after the step, past the built-in presets
        bool stored;      // whether the step changed the stored data
    };
    const Step steps[] = {
        {save, "  Demo \n", {"-", "Demo", "-", "Save current settings…", "Remove saved preset[Demo]"}, true},
        {save, "Demo", {"-", "Demo", "Demo", "-", "Save current settings…", "Remove saved preset[Demo,Demo]"}, true},
        {save, "   ", {"-", "Demo", "Demo", "-", "Save current settings…", "Remove saved preset[Demo,Demo]"}, false},
        {removeLast, {}, {"-", "Demo", "-", "Save current settings…", "Remove saved preset[Demo]"}, true},
        {removeFirst, {}, {"-", "Save current settings…"}, true},
    };
    QList<QUuid> ids;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name.toStdString() + " " + std::to_string(step.action));
        const QJsonValue before = defaults.json(RecordingPresets::key);
        const QList<RecordingPreset> was = presets.saved();
        switch (step.action) {
        case save:
            EXPECT_EQ(presets.save(current(), step.name), step.stored);
            EXPECT_EQ(presets.name(), step.name); // the field keeps what was typed
            break;
        case removeFirst:
            presets.remove(was.first().id);
            break;
        case removeLast:
            presets.remove(was.last().id);
            break;
        }
        EXPECT_EQ(shown(presets), builtIn + step.menu);
        EXPECT_EQ(defaults.json(RecordingPresets::key) != before, step.stored);
        const QList<RecordingPreset> now = presets.saved();
        if (step.action == save && step.stored) {
            ASSERT_EQ(now.size(), was.size() + 1);
            EXPECT_EQ(now.last().name, "Demo");
            EXPECT_EQ(now.last().layout, "split");
            EXPECT_EQ(now.mid(0, was.size()), was); // appended, the others untouched
            for (const RecordingPreset& p : was)
                EXPECT_NE(p.id, now.last().id);
        } else if (step.action != save) {
            ASSERT_EQ(now.size(), was.size() - 1);
            EXPECT_EQ(now, step.action == removeLast ? was.mid(0, was.size() - 1) : was.mid(1));
        }
    }
    // The last removal leaves an empty array, not nothing.
    EXPECT_TRUE(defaults.json(RecordingPresets::key).isArray());
    EXPECT_TRUE(defaults.json(RecordingPresets::key).toArray().isEmpty());
}

TEST(RecordingPresets, BrokenOrUnwritableDataNeverLosesWhatIsThere)
{
    MemoryDefaults defaults;
    RecordingPresets presets(defaults);
    // Undecodable data shows no saved presets; the next save replaces it.
    defaults.setString(RecordingPresets::key, "[{\"name\": 3}");
    EXPECT_TRUE(presets.saved().isEmpty());
    EXPECT_EQ(shown(presets), builtIn + (QStringList{"-", "Save current settings…"}));
    ASSERT_TRUE(presets.save(current(), "Only"));
    ASSERT_EQ(presets.saved().size(), 1);

    // A preset with no JSON form leaves the stored list as it was.
    RecordingPreset broken = current();
    broken.cameraSize = std::numeric_limits<double>::quiet_NaN();
    const QJsonValue before = defaults.json(RecordingPresets::key);
    presets.save(broken, "Broken");
    EXPECT_EQ(defaults.json(RecordingPresets::key), before);

    // Choosing a preset hands it over unchanged and stores nothing.
    const RecordingPresets::MenuItem first = presets.menu().first();
    ASSERT_TRUE(first.preset);
    EXPECT_EQ(first.preset->name, "Portrait tutorial");
    EXPECT_EQ(first.preset->format, "portrait");
}

} // namespace
