#include "widgets/canvas_input_overlay.h"

#include "widgets/canvas_input.h"

#include <QMouseEvent>

EditorCanvasInput::EditorCanvasInput(Move onMove, Drag onDrag, End onEnd, QWidget* parent)
    : QWidget(parent), onMove_(std::move(onMove)), onDrag_(std::move(onDrag)), onEnd_(std::move(onEnd))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

QPointF EditorCanvasInput::normalized(const QMouseEvent& event) const
{
    return CanvasInput::normalized(event.position(), QSizeF(size()));
}

bool EditorCanvasInput::windowActive() const
{
    return window()->isActiveWindow();
}

void EditorCanvasInput::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        if (start_)
            onDrag_(*start_, normalized(*event));
        return;
    }
    if (windowActive())
        onMove_(normalized(*event));
}

void EditorCanvasInput::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        start_ = normalized(*event);
}

void EditorCanvasInput::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<QPointF> start = std::exchange(start_, std::nullopt);
    if (start)
        onEnd_(*start, normalized(*event));
}

void EditorCanvasInput::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (windowActive())
        onMove_(std::nullopt);
}
