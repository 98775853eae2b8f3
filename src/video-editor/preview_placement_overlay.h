#pragma once

#include <QRectF>
#include <QWidget>

class QLabel;
class QToolButton;
class VideoEditorState;

// A transparent layer over the whole preview while a click is to place a zoom focus or a
// walkthrough cue, with its prompt in the top corner. A click is read through the rectangle
// the aspect-fitted picture fills; one in the bars beside it places nothing. The layer keeps
// itself on top of whatever else the preview holds.
class PreviewPlacementOverlay : public QWidget {
    Q_OBJECT
public:
    PreviewPlacementOverlay(VideoEditorState& state, QWidget* preview);

    // Where the canvas appears in the layer, aspect-fitted and centred.
    QRectF videoRect() const;
    QWidget& prompt() const { return *prompt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void stackOnTop();

    VideoEditorState& state_;
    QWidget* prompt_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* problem_ = nullptr;
    QToolButton* cancel_ = nullptr;
    bool pressed_ = false;
};
