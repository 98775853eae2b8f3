#include "capture/recording_boundary_panel.h"

#include "capture/recording_overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Width of the band inside the frame that can be grabbed to move it while framing.
constexpr int grabBand = 6;
constexpr int handleSide = 12;
} // namespace

RecordingBoundaryPanel::RecordingBoundaryPanel(RecordingOverlay* overlay)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      overlay_(overlay), boundary_(overlay)
{
    setWindowTitle(QStringLiteral("Kelvoran recording frame"));
    setAttribute(Qt::WA_ShowWithoutActivating);
}

QRectF RecordingBoundaryPanel::ringRect() const
{
    if (overlay_ && overlay_->preparing())
        return boundary_.frameRect();
    return QRectF(rect());
}

QRegion RecordingBoundaryPanel::visibleShape() const
{
    const QRect r = ringRect().toAlignedRect();
    if (!overlay_ || !overlay_->preparing()) {
        // The ring lies in the margin around the recorded rectangle, never over it.
        const int w = int(RecordingOverlay::ringWidth);
        return QRegion(r).subtracted(QRegion(r.adjusted(w, w, -w, -w)));
    }
    QRegion shape = QRegion(r).subtracted(QRegion(r.adjusted(grabBand, grabBand, -grabBand, -grabBand)));
    if (boundary_.resizable()) {
        for (QPoint c :
             {r.topLeft(), r.topRight() + QPoint(1, 0), r.bottomLeft() + QPoint(0, 1), r.bottomRight() + QPoint(1, 1)})
            shape += QRect(c - QPoint(handleSide / 2, handleSide / 2), QSize(handleSide, handleSide));
    }
    return shape.intersected(rect());
}

void RecordingBoundaryPanel::place(const QRectF& frame, bool acceptsMouse)
{
    acceptsMouse_ = acceptsMouse;
    setWindowFlag(Qt::WindowTransparentForInput, !acceptsMouse);
    setGeometry(frame.toAlignedRect());
    setMask(visibleShape());
    if (!isVisible())
        show();
    // An open menu or list of the controls stays above the frame.
    if (!QApplication::activePopupWidget())
        raise();
    QWidget::update();
}

void RecordingBoundaryPanel::paintEvent(QPaintEvent*)
{
    if (!overlay_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool framing = overlay_->preparing();
    RecordingModel* model = overlay_->model();
    const QColor stroke = framing ? framingColor() : (model && model->paused()) ? pausedColor() : recordingColor();
    const QRectF r = ringRect();
    if (!framing) {
        painter.fillRect(rect(), stroke);
        return;
    }
    painter.fillRect(r, stroke.lighter(130));
    painter.setPen(QPen(stroke, 3));
    painter.drawRoundedRect(r.adjusted(2, 2, -2, -2), 4, 4);
    if (boundary_.resizable()) {
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(Qt::white);
        for (QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            painter.drawRoundedRect(QRectF(c - QPointF(handleSide / 2.0, handleSide / 2.0),
                                           QSizeF(handleSide, handleSide)),
                                    3, 3);
    }
}

void RecordingBoundaryPanel::mousePressEvent(QMouseEvent* event)
{
    if (acceptsMouse_)
        boundary_.press(event->position());
}

void RecordingBoundaryPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (acceptsMouse_)
        boundary_.drag(event->position());
}

void RecordingBoundaryPanel::mouseReleaseEvent(QMouseEvent*)
{
    boundary_.release();
}
