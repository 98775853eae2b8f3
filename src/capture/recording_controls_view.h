#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class RecordingOverlay;
class StepGuideRecording;
class VideoGuideControlsView;

// The recording controls in the overlay's floating panel: framing (format, fit, crop size,
// exact pixels, Record, Cancel), the countdown, and the running recording (time, step guide,
// Pause or Resume, Stop). Always drawn dark, like the frame around the recording.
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
    QWidget* pixelRow_;
    QLineEdit* pixelWidth_;
    QLineEdit* pixelHeight_;
    QLabel* pixelHint_;
    QLabel* problem_;
    VideoGuideControlsView* guide_ = nullptr;
    QWidget* framingFooter_;
    QPushButton* record_;
    QWidget* recordingFooter_;
    QPushButton* pause_;
    QPushButton* stop_;
    QWidget* startingFooter_;
    QPushButton* cancelStart_;
    QLabel* startingNote_;
};
