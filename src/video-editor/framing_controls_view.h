#pragma once

#include "model/video_framing.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;
class SegmentedPickerView;
class VideoEditorState;

// The framing of the screen or camera picture in the layout at the playhead, and on the camera
// tab the overlay's size, corner and mirroring. Sliders write while dragging and commit when
// the drag or key step is finished.
class FramingControlsView : public QWidget {
    Q_OBJECT
public:
    FramingControlsView(VideoEditorState& state, QWidget* parent = nullptr);

    // Shows the state again; `camera` picks the camera picture and its overlay controls.
    void refresh(bool camera);

private:
    struct SliderRow {
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
    };
    SliderRow addSliderRow(const QString& objectName, const QString& name, const QString& accessibleName,
                           double from, double to, QWidget* parent);
    void editFraming(double VideoFraming::*field, double value);
    static void show(const SliderRow& row, double value);

    VideoEditorState& state_;
    bool camera_ = false;
    // The layout whose framing the controls edit, as of the last refresh.
    QString key_;
    QLabel* layout_ = nullptr;
    QToolButton* reset_ = nullptr;
    SegmentedPickerView* scale_ = nullptr;
    SliderRow zoom_;
    SliderRow across_;
    SliderRow vertical_;
    QWidget* overlay_ = nullptr;
    SliderRow size_;
    QComboBox* corner_ = nullptr;
    QCheckBox* mirror_ = nullptr;
};
