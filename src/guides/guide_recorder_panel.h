#pragma once

#include <QWidget>

class StepGuideRecorder;
class WindowVisibility;

// The small floating window of a guide recorded on its own. It stays above other windows on
// every desktop, never takes the keyboard, and has no close, minimise or resize control:
// the recorder closes it when the guide recording ends.
class GuideRecorderPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize contentSize{400, 220};
    // From the left and bottom edges of the screen.
    static constexpr int screenMargin = 80;

    // `windows` may be null: the panel then stays on the current desktop.
    explicit GuideRecorderPanel(StepGuideRecorder& recorder, WindowVisibility* windows = nullptr);

    // Shows the panel in its place without activating Kelvoran.
    void present();

    // Where the panel's content lies on a screen of `screen` geometry.
    static QRect placement(const QRect& screen);
};
