#pragma once

#include <QPointer>
#include <QWidget>

class InputLevelMeterView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class RecordingLayoutPreviewView;
class RecordingOverlay;
class StepGuideRecording;
class VideoGuideControlsView;

// The recording controls in the overlay's floating panel: framing (format, fit, crop size,
// exact pixels, Record, Cancel), the countdown, and the running recording (time, inputs,
// step guide, camera layout, Pause or Resume, Stop). Always drawn dark, like the frame
// around the recording.
class RecordingControlsView : public QWidget {
    Q_OBJECT
public:
    // `guide` may be null: the step-guide row is then left out.
    RecordingControlsView(RecordingOverlay& overlay, StepGuideRecording* guide = nullptr, QWidget* parent = nullptr);

    static constexpr int panelWidth = 408;

    // The pixel fields take the current size; done once when the view is first shown.
    void syncPixelFields();
    void applyPixelFields();
    bool dimensionProblem() const { return dimensionProblem_; }
    void refresh();
    // The camera picture and the levels, which change many times a second.
    void refreshInputs();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<RecordingOverlay> overlay_;
    bool dimensionProblem_ = false;
    bool synced_ = false;

    QLabel* stateMark_;
    QLabel* title_;
    QLabel* figure_;
    QWidget* windowFraming_;
    QComboBox* format_;
    QCheckBox* fitWindow_;
    QWidget* cropRow_;
    QSlider* crop_;
    QLabel* windowHint_;
    QLabel* regionHint_;
    QLabel* cornerHint_;
    QWidget* pixelRow_;
    QLineEdit* pixelWidth_;
    QLineEdit* pixelHeight_;
    QLabel* pixelHint_;
    QLabel* problem_;
    QWidget* deviceRow_;
    RecordingLayoutPreviewView* layoutPreview_;
    QWidget* microphone_;
    InputLevelMeterView* microphoneMeter_;
    InputLevelMeterView* systemMeter_;
    VideoGuideControlsView* guide_ = nullptr;
    QWidget* framingFooter_;
    QPushButton* record_;
    QWidget* recordingFooter_;
    QToolButton* layoutMenu_;
    QPushButton* pause_;
    QPushButton* stop_;
    QWidget* startingFooter_;
    QPushButton* cancelStart_;
    QLabel* startingNote_;
};
