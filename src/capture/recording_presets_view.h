#pragma once

#include "model/recording_preset.h"

#include <QWidget>

#include <functional>

class QInputDialog;
class QMenu;
class QToolButton;
class RecordingPresets;

// The recording presets control: a menu of the built-in and saved presets, saving the current
// settings under a name and removing saved presets, and its caption.
class RecordingPresetsView final : public QWidget {
    Q_OBJECT

public:
    using Current = std::function<RecordingPreset()>;
    using Apply = std::function<void(const RecordingPreset&)>;

    // `presets` must outlive the view.
    RecordingPresetsView(RecordingPresets& presets, Current current, Apply apply, QWidget* parent = nullptr);

    QMenu* menu() const { return menu_; }
    // Builds the menu from the stored presets; it runs each time the menu opens.
    void rebuildMenu();
    // The "Save recording preset" dialog, opened with the name typed last.
    void askForName();

private:
    RecordingPresets& presets_;
    Current current_;
    Apply apply_;
    QToolButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
};
