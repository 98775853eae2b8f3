#include "timeline/slider_binding_view.h"

#include <QSlider>

void bindSlider(QSlider* slider, std::function<void(int)> moved, std::function<void()> finished)
{
    QObject::connect(slider, &QSlider::valueChanged, slider,
                     [slider, moved = std::move(moved), finished](int position) {
                         moved(position);
                         if (!slider->isSliderDown() && finished)
                             finished();
                     });
    QObject::connect(slider, &QSlider::sliderReleased, slider, [finished] {
        if (finished)
            finished();
    });
}
