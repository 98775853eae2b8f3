#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

// An invisible layer laid over a picture that reports the pointer as fractions of its own
// size, origin at the top-left corner (see CanvasInput::normalized): every move over it
// (nothing when the pointer leaves), each drag of a press that began on it, and the release
// that ends such a press. Moves are reported only while its window is active; presses
// always are, so the first click into an inactive window counts.
class EditorCanvasInput final : public QWidget {
    Q_OBJECT
public:
    using Move = std::function<void(std::optional<QPointF>)>;
    using Drag = std::function<void(QPointF start, QPointF current)>;
    using End = std::function<void(QPointF start, QPointF end)>;

    EditorCanvasInput(Move onMove, Drag onDrag, End onEnd, QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointF normalized(const QMouseEvent& event) const;
    bool windowActive() const;

    Move onMove_;
    Drag onDrag_;
    End onEnd_;
    std::optional<QPointF> start_;
};
