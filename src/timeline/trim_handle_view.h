#pragma once

#include <QWidget>

// One yellow trim handle over the lanes: the only overlay that takes the pointer. A drag
// reports every move and its end; the arrow keys and assistive technology step it.
class TrimHandleView : public QWidget {
    Q_OBJECT
public:
    TrimHandleView(bool isStart, QWidget* parent = nullptr);

    bool isStart() const { return isStart_; }
    double trimTime() const { return trimTime_; }
    // The trim time the handle stands for, read out as its value.
    void setTrimTime(double time);

    // The handle's accessible value: the trim time as minutes, seconds and hundredths.
    QString valueText() const;

signals:
    // The pointer's position during a drag, from the press on.
    void dragged(QPoint globalPosition);
    void released();
    // One step later (increment) or earlier, from a key or an assistive action.
    void stepped(bool increment);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isStart_ = true;
    bool dragging_ = false;
    double trimTime_ = 0;
};
