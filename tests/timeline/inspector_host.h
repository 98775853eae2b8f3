#pragma once

// A stand-in for the video editor as the inspector panels see it: the working project behind
// a binding, and a log of the host's callbacks in the order they came.
#include "model/capture_project.h"
#include "widgets/value_binding.h"

#include <QSlider>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

struct InspectorHost {
    CaptureProject project{QStringLiteral("Demo"), QStringLiteral("video"), 1920, 1080};
    int writes = 0;
    QStringList calls; // "changed", "seek 10", "place <text>"

    explicit InspectorHost(double duration = 60)
    {
        project.duration = duration;
        project.edits.start = 0;
        project.edits.end = duration;
    }

    ValueBinding<CaptureProject> binding()
    {
        return {[this] { return project; },
                [this](const CaptureProject& p) {
                    project = p;
                    ++writes;
                }};
    }
    int changes() const { return int(calls.count(QStringLiteral("changed"))); }
};

// Drags a slider's handle as the user does: press on it, move to where `to` lies, release.
// `during` runs before the release, while the handle is held.
template <typename During>
void dragSlider(QSlider* slider, int to, During during)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = slider->invertedAppearance();
    option.subControls = QStyle::SC_All;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const int span = groove.width() - handle.width();
    const int from = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), slider->value(), span);
    const int target = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), to, span);
    const QPoint grip = handle.center();
    QTest::mousePress(slider, Qt::LeftButton, {}, grip);
    QTest::mouseMove(slider, grip + QPoint((target - from) / 2, 0));
    QTest::mouseMove(slider, grip + QPoint(target - from, 0));
    during();
    QTest::mouseRelease(slider, Qt::LeftButton, {}, grip + QPoint(target - from, 0));
}
