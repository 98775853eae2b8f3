#pragma once

#include "model/click_effects.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

// The click-highlight controls: whether clicks are shown, their appearance, colour and size.
// It keeps no value of its own: `read` gives the value shown, `write` takes every edit, and
// `changed` follows once per finished edit (a size drag ends it at the release).
class ClickEffectsControls : public QWidget {
    Q_OBJECT
public:
    using Read = std::function<ClickEffects()>;
    using Write = std::function<void(const ClickEffects&)>;

    ClickEffectsControls(Read read, Write write, std::function<void()> changed, QWidget* parent = nullptr);

    // Shows the value `read` gives now; `changed` follows when enabled, style or colour moved.
    void refresh();

    // A size factor as a whole percentage, truncated; nothing for a size that is no finite number.
    static QString percentage(double size);

private:
    void edit(const std::function<void(ClickEffects&)>& change);

    Read read_;
    Write write_;
    std::function<void()> changed_;
    ClickEffects last_;
    QCheckBox* enabled_ = nullptr;
    QWidget* details_ = nullptr;
    QComboBox* style_ = nullptr;
    QComboBox* color_ = nullptr;
    QLabel* size_ = nullptr;
    QSlider* slider_ = nullptr;
};
