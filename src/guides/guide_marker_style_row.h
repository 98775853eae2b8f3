#pragma once

#include <QWidget>

class ColorWellView;
class QComboBox;
class QSlider;
class StepGuideRecorder;

// The marker style of the open guide: the pointer's design, its colour and its size. Shows
// the default style while the guide has none; the first change stores a whole style.
class GuideMarkerStyleRow final : public QWidget {
    Q_OBJECT
public:
    explicit GuideMarkerStyleRow(StepGuideRecorder& recorder, QWidget* parent = nullptr);

    QComboBox* designPicker() const { return design_; }
    ColorWellView* colorWell() const { return color_; }
    QSlider* sizeSlider() const { return size_; }

private:
    void refresh();

    StepGuideRecorder& recorder_;
    QComboBox* design_;
    ColorWellView* color_;
    QSlider* size_;
};
