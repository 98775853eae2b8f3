#pragma once

#include "capture/input_level_meter.h"

#include <QWidget>

// The level bar of a recording input: its name and decibel figure above 24 segments that
// light up green, then yellow, then red. Screen readers see one element with the figure as
// its value.
class InputLevelMeterView : public QWidget {
    Q_OBJECT
public:
    explicit InputLevelMeterView(QString title, QWidget* parent = nullptr);

    const InputLevelMeter& meter() const { return meter_; }
    void setLevel(double level);
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where segment `index` is drawn, in the view's coordinates.
    QRectF segmentRect(int index) const;
    static QColor toneColor(InputLevelMeter::Tone tone, bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont() const;
    qreal rowHeight() const;

    InputLevelMeter meter_;
};
