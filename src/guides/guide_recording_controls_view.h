#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class StepGuideRecorder;

// The content of the floating step-recorder panel: whether steps are being recorded and how
// many there are, the recorder's latest status or problem, and pause or resume, a step by
// hand, save and finish. It follows the recorder's published values and holds no state.
class GuideRecordingControlsView : public QWidget {
    Q_OBJECT
public:
    // Padding included.
    static constexpr int viewWidth = 368;
    static constexpr int padding = 16;
    static constexpr int statusLines = 3;

    explicit GuideRecordingControlsView(StepGuideRecorder& recorder, QWidget* parent = nullptr);

    // `text` as it fits in `lines` lines of `width` pixels, the last cut with an ellipsis.
    static QString cutToLines(const QString& text, const QFont& font, int width, int lines);

private:
    void refresh();

    StepGuideRecorder& recorder_;
    QLabel* headline_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* addStep_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* finish_ = nullptr;
};
