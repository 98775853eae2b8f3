#pragma once

#include "widgets/value_binding.h"
#include "model/markup.h"

#include <QWidget>

#include <optional>

class ColorWellView;
class QSlider;

// The appearance of one magnifier: the colours of its detail outline and connector and of
// its border, the size of the detail area and of the circle. The zoom lives in the tool
// options bar. The view keeps no copy of the annotation; refresh shows the binding's value.
class MagnifierControls final : public QWidget {
    Q_OBJECT
public:
    // Slider positions per unit of image width or height.
    static constexpr int sliderScale = 10000;

    explicit MagnifierControls(ValueBinding<Markup> mark, QWidget* parent = nullptr);

    void refresh();

private:
    // One edit: the changed copy, or nothing when the change does not apply.
    void write(const std::function<std::optional<Markup>(const Markup&)>& change);

    ValueBinding<Markup> mark_;
    ColorWellView* detailColor_;
    ColorWellView* borderColor_;
    QSlider* detailWidth_;
    QSlider* detailHeight_;
    QSlider* circleSize_;
};
