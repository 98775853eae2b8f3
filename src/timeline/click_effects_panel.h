#pragma once

#include "model/click_effects.h"
#include "widgets/value_binding.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

// The click-highlight controls: whether clicks are shown, their appearance, colour and size.
// It keeps no value of its own: `effects` gives the value shown and takes every edit, and
// `changed` follows once per finished edit (a size drag ends at the release, a keyboard step
// at once). The video editor and the capture panel share it.
class ClickEffectsControls : public QWidget {
    Q_OBJECT
public:
    ClickEffectsControls(ValueBinding<ClickEffects> effects, std::function<void()> changed, QWidget* parent = nullptr);

    // Shows the value the binding gives now; `changed` follows when enabled, style or colour
    // moved since the last look, whoever moved them.
    void refresh();

    // A size factor as a whole percentage, truncated; nothing for a size that is no finite number.
    static QString percentage(double size);

private:
    void edit(const std::function<void(ClickEffects&)>& change);

    ValueBinding<ClickEffects> effects_;
    std::function<void()> changed_;
    ClickEffects last_;
    QCheckBox* enabled_ = nullptr;
    QWidget* details_ = nullptr;
    QComboBox* style_ = nullptr;
    QComboBox* color_ = nullptr;
    QLabel* size_ = nullptr;
    QSlider* slider_ = nullptr;
};
