#include "timeline/slider_binding_view.h"

#include <QGuiApplication>
#include <QSlider>

#include <memory>
#include <utility>

void bindSlider(QSlider* slider, std::function<void(int)> moved, std::function<void()> finished)
{
    // Set by a user's action that moves the slider without holding it; the value change that
    // follows at once is then a finished edit.
    auto step = std::make_shared<bool>(false);
    QObject::connect(slider, &QSlider::actionTriggered, slider, [slider, step](int action) {
        // The position already moved, the value not yet: no change follows when they agree.
        if (action == QAbstractSlider::SliderNoAction || slider->isSliderDown() ||
            slider->sliderPosition() == slider->value())
            return;
        // A press on the groove that jumps the handle there starts a drag; its release ends it.
        if (action == QAbstractSlider::SliderMove && QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        *step = true;
    });
    QObject::connect(slider, &QSlider::valueChanged, slider, [moved = std::move(moved), finished, step](int position) {
        moved(position);
        if (std::exchange(*step, false) && finished)
            finished();
    });
    QObject::connect(slider, &QSlider::sliderReleased, slider, [finished, step] {
        *step = false;
        if (finished)
            finished();
    });
}
