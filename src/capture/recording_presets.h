#pragma once

#include "model/recording_preset.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class Defaults;

// What the recording presets control offers and keeps: the built-in presets, the user's
// saved ones (a JSON array in the defaults, oldest first) and the name last typed for a new
// one. It knows nothing of the capture settings themselves: the caller hands in the current
// preset and applies the one chosen.
class RecordingPresets {
public:
    static inline const QString key = QStringLiteral("recordingPresets.v1");

    // One line of the presets menu.
    struct MenuItem {
        enum Kind { apply, divider, saveCurrent, removeSubmenu };
        Kind kind = divider;
        QString title;
        std::optional<RecordingPreset> preset; // for apply
        QList<RecordingPreset> removable;      // for removeSubmenu
    };

    explicit RecordingPresets(Defaults& defaults);

    // Absent or undecodable data is an empty list.
    QList<RecordingPreset> saved() const;
    // Stores `current` at the end of the list under `name` trimmed; a blank name stores
    // nothing and answers false. The name is kept for the next save.
    bool save(RecordingPreset current, const QString& name);
    // Removes the saved preset with this id, and no other.
    void remove(const QUuid& id);
    // Built from the stored data each time, so a change made elsewhere shows at once.
    QList<MenuItem> menu() const;

    // The name field's text: the last one typed, "My recording preset" at first.
    const QString& name() const { return name_; }

private:
    // An array that cannot be encoded leaves the stored data as it was.
    void store(const QList<RecordingPreset>& presets);

    Defaults& defaults_;
    QString name_ = QStringLiteral("My recording preset");
};
