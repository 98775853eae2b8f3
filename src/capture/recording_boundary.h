#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

class RecordingOverlay;

// The framing gestures of the boundary window: move the frame by dragging inside it, resize
// it from a corner. Points are in the boundary window's coordinates (top-left origin).
class RecordingBoundary {
public:
    // How near a corner a press must land, in points, on each axis.
    static constexpr double cornerReach = 18;

    explicit RecordingBoundary(RecordingOverlay* overlay) : overlay_(overlay) {}

    // The rectangle drawn and hit-tested, in window coordinates.
    QRectF frameRect() const;
    // Whether the frame shows corner handles (it can be resized).
    bool resizable() const;

    void press(QPointF at);
    void drag(QPointF at);
    void release() { dragging_ = false; }

    bool dragging() const { return dragging_; }
    std::optional<int> corner() const { return corner_; }

private:
    RecordingOverlay* overlay_;
    QPointF anchor_;
    QRectF initialRect_;
    std::optional<int> corner_;
    bool dragging_ = false;
};
