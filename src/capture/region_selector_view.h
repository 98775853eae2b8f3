#pragma once

#include "capture/region_selector_drag.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

// The rubber band on one screen: dims the screen, shows the selection undimmed with a white
// outline, and a hint with the selection's size. Reports the selection on release, or
// nothing on Escape, through `done`.
class RegionView : public QWidget {
    Q_OBJECT
public:
    // `backdrop` is a still of the screen to draw under the dimming; without one the view
    // is see-through and dims whatever lies below it.
    RegionView(std::optional<double> ratio, QImage backdrop, QWidget* parent = nullptr);

    std::function<void(std::optional<QRectF>)> done;

    const RegionSelectorDrag& drag() const { return drag_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void report(std::optional<QRectF> selection);
    void paintHint(class QPainter& painter);

    RegionSelectorDrag drag_;
    QImage backdrop_;
};
