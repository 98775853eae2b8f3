#pragma once

#include <QWidget>

#include <functional>

class VideoEditorState;

// The bar between the preview and the timeline: dragging it sizes the preview (down makes
// it larger), a double-click resets it, and assistive tools read and step its size.
class PreviewSizeHandleView : public QWidget {
    Q_OBJECT
public:
    // `totalHeight` gives the height of the editor's main area when a drag moves.
    PreviewSizeHandleView(VideoEditorState& state, std::function<double()> totalHeight, QWidget* parent = nullptr);

    VideoEditorState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    VideoEditorState& state_;
    std::function<double()> totalHeight_;
    double pressY_ = 0;
    bool dragging_ = false;
};
