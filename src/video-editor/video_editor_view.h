#pragma once

#include "model/capture_project.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class PreviewAreaView;
class PreviewControlsView;
class PreviewPlayer;
class PreviewSizeHandleView;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QToolButton;
class VideoEditorHost;
class VideoEditorState;
class VideoSurface;
class VideoTimeline;

// The editor page of one recording: the header with its toolbar, the inspector tab bar, the
// preview beside the inspector, the handle that sizes the preview, and the timeline with
// Undo and Redo. It owns the editor state (with its host and player), shows it and forwards
// every action to it; the state lives exactly as long as the page.
class VideoEditorView : public QWidget {
    Q_OBJECT
public:
    VideoEditorView(std::unique_ptr<VideoEditorHost> host, std::unique_ptr<PreviewPlayer> player,
                    const CaptureProject& project, std::function<void(bool)> onPreviewExpanded = {},
                    QWidget* parent = nullptr);
    ~VideoEditorView() override;

    VideoEditorState& editor() const { return *state_; }
    VideoTimeline& timeline() const { return *timeline_; }
    // The containers the preview and the inspector fill.
    QWidget& preview() const { return *preview_; }
    QWidget& inspectorColumn() const { return *inspector_; }
    // The preview's picture (overlay layers go above it in the preview's stacked layout)
    // and its playback controls.
    VideoSurface& videoSurface() const;
    PreviewControlsView& playbackControls() const;
    QSplitter& split() const { return *split_; }
    PreviewSizeHandleView& previewSizeHandle() const { return *handle_; }
    QWidget& timelineArea() const;
    // The header's and the tab bar's buttons by object name.
    QAbstractButton* button(const QString& objectName) const;
    // The main area's height (the header and tab bar aside).
    int mainHeight() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class MainArea;

    QWidget* makeHeader();
    QWidget* makeTabBar();
    QWidget* makeTimelineArea();
    void refresh();

    std::unique_ptr<VideoEditorHost> host_;
    std::unique_ptr<PreviewPlayer> player_;
    std::unique_ptr<VideoEditorState> state_;
    QLineEdit* name_ = nullptr;
    QToolButton* editGuide_ = nullptr;
    QToolButton* expand_ = nullptr;
    QToolButton* timelineToggle_ = nullptr;
    QToolButton* inspectorToggle_ = nullptr;
    QToolButton* reveal_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* cancel_ = nullptr;
    QToolButton* export_ = nullptr;
    QWidget* tabBar_ = nullptr;
    QHash<QString, QToolButton*> tabs_;
    MainArea* main_ = nullptr;
    QSplitter* split_ = nullptr;
    QWidget* previewContainer_ = nullptr;
    QWidget* preview_ = nullptr;
    PreviewAreaView* previewArea_ = nullptr;
    QWidget* inspector_ = nullptr;
    PreviewSizeHandleView* handle_ = nullptr;
    QScrollArea* timelineArea_ = nullptr;
    QToolButton* undo_ = nullptr;
    QToolButton* redo_ = nullptr;
    QLabel* kept_ = nullptr;
    VideoTimeline* timeline_ = nullptr;
};
