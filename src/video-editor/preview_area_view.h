#pragma once

#include <QObject>

class PreviewControlsView;
class PreviewPlayer;
class QLabel;
class QWidget;
class VideoEditorState;
class VideoSurface;

// Fills the editor's preview frame, back to front: the picture (the surface, in a stacked
// layout that takes overlay layers above it), "Preparing preview…" while the preview builds,
// and the playback controls at the bottom. It feeds the player's pictures to the surface,
// tracks the pointer over the preview, and plays or pauses on the space bar of `editor`
// unless a text field has the focus.
class PreviewAreaView : public QObject {
    Q_OBJECT
public:
    PreviewAreaView(VideoEditorState& state, PreviewPlayer& player, QWidget& frame, QWidget& editor);
    ~PreviewAreaView() override;

    VideoSurface& surface() const { return *surface_; }
    PreviewControlsView& controls() const { return *controls_; }
    QWidget& loadingIndicator() const { return *loading_; }

    // Follows the editor's state.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    VideoEditorState& state_;
    PreviewPlayer& player_;
    QWidget& frame_;
    VideoSurface* surface_ = nullptr;
    QWidget* loading_ = nullptr;
    PreviewControlsView* controls_ = nullptr;
};
