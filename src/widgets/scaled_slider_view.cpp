#include "widgets/scaled_slider_view.h"

#include "widgets/slider_value.h"

#include <QSlider>

#include <algorithm>

QSlider* scaledSlider(const QString& objectName, const QString& accessibleName, double from, double to, int scale,
                      QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(objectName);
    slider->setAccessibleName(accessibleName);
    slider->setRange(SliderValue::position(from, scale), SliderValue::position(to, scale));
    const int span = slider->maximum() - slider->minimum();
    slider->setSingleStep(std::max(1, span / 200));
    slider->setPageStep(std::max(1, span / 20));
    return slider;
}
