#pragma once

#include <QWidget>

class CameraLayoutGridView;
class FramingControlsView;
class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;
class SegmentedPickerView;
class VideoEditorState;

// The inspector's "video" page: the output format, the camera layout from the playhead on
// with its markers, and the framing of the screen and camera pictures. Every control edits
// the editor's working copy and commits; the page follows the state, undo and redo included.
class CanvasLayoutView : public QWidget {
    Q_OBJECT
public:
    explicit CanvasLayoutView(VideoEditorState& state, QWidget* parent = nullptr);

    QMenu& markerMenu() const { return *markerMenu_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void showLinkColor();

    VideoEditorState& state_;
    SegmentedPickerView* tabs_ = nullptr;
    QWidget* canvasPage_ = nullptr;
    QComboBox* format_ = nullptr;
    QWidget* cameraTools_ = nullptr;
    CameraLayoutGridView* grid_ = nullptr;
    QToolButton* markers_ = nullptr;
    QMenu* markerMenu_ = nullptr;
    QPushButton* reveal_ = nullptr;
    FramingControlsView* framing_ = nullptr;
};
