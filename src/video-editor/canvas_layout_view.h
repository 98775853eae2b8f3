#pragma once

#include <QWidget>

class VideoEditorState;

// The canvas and layout tools of the inspector's "video" tab.
class CanvasLayoutView : public QWidget {
    Q_OBJECT
public:
    explicit CanvasLayoutView(VideoEditorState& state, QWidget* parent = nullptr);

private:
    VideoEditorState& state_;
};
