#include "capture/framing_controls_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

FramingControlsPanel::FramingControlsPanel(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), content_(content)
{
    setWindowTitle(QStringLiteral("Kelvoran recording controls"));
    setAccessibleName(windowTitle());
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content_)
        layout->addWidget(content_);
}

void FramingControlsPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (cancelSetup)
            cancelSetup();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The panel moves when its background is dragged.
void FramingControlsPanel::mousePressEvent(QMouseEvent* event)
{
    grab_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void FramingControlsPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - grab_);
}

// Rounded like its content; without a compositor the corners would show the window's own
// background.
void FramingControlsPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}
