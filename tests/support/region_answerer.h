#pragma once

#include "capture/region_selector_overlay.h"
#include "capture/region_selector_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <optional>

// Plays the user of the real region selector: each time its overlays open, drags `region`
// (points on the first overlay) or, when `region` is empty, presses Escape. Counts the
// selections and keeps the ratio each was opened with.
class RegionAnswerer : public QObject {
public:
    RegionAnswerer()
    {
        timer_.callOnTimeout(this, &RegionAnswerer::look);
        timer_.start(2);
    }

    std::optional<QRectF> region = QRectF(10, 20, 64, 48);
    int selections = 0;
    QList<std::optional<double>> ratios;

private:
    void look()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* overlay = qobject_cast<CaptureOverlay*>(widget);
            if (!overlay || !overlay->isVisible() || overlay->property("answered").toBool())
                continue;
            overlay->setProperty("answered", true);
            ++selections;
            RegionView* view = overlay->view();
            ratios.append(view->drag().ratio());
            if (region) {
                send(*view, QEvent::MouseButtonPress, region->topLeft(), Qt::LeftButton);
                send(*view, QEvent::MouseMove, region->bottomRight(), Qt::LeftButton);
                send(*view, QEvent::MouseButtonRelease, region->bottomRight(), Qt::NoButton);
            } else {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(view, &escape);
            }
            return; // the first overlay to report ends the selection on every screen
        }
    }

    static void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons held)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }

    QTimer timer_;
};
