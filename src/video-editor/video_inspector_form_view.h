#pragma once

#include <QScrollArea>
#include <QString>

class AudioVolumesView;
class CaptionControls;
class CaptionTranscriber;
class ClickEffectsControls;
class IntelligenceNotesView;
class QToolButton;
class RecordedClicksView;
class VideoEditorHost;
class VideoEditorState;
class WalkthroughControls;
class ZoomControls;

// The grouped form of one inspector tab other than "video", scrolling on its own: the
// entries that apply to its key (zoom focus and markers, recorded clicks and click effects,
// walkthrough cues, audio volumes, captions, notes) and the "Project" section. Its panels
// edit the editor's working copy; each finished change is committed and rebuilds the preview.
class VideoInspectorForm : public QScrollArea {
    Q_OBJECT
public:
    VideoInspectorForm(const QString& key, VideoEditorState& state, VideoEditorHost& host,
                       CaptionTranscriber& transcriber, QWidget* parent = nullptr);

    const QString& key() const { return key_; }
    // Shows the editor's state as it is now, after any change, undo and redo included.
    void refresh();
    // The playhead moved.
    void setTime(double time);

private:
    void addZoomEntries(QWidget* content);
    void addClickEntries(QWidget* content);
    void addWalkthrough(QWidget* content, bool clicks);
    void addAudio(QWidget* content);
    void addCaptions(QWidget* content, VideoEditorHost& host, CaptionTranscriber& transcriber);
    void addNotes(QWidget* content, VideoEditorHost& host);
    void addProject(QWidget* content);

    QString key_;
    VideoEditorState& state_;
    QToolButton* zoomFocus_ = nullptr;
    ZoomControls* zoom_ = nullptr;
    ClickEffectsControls* clickEffects_ = nullptr;
    RecordedClicksView* clicks_ = nullptr;
    WalkthroughControls* walkthrough_ = nullptr;
    AudioVolumesView* audio_ = nullptr;
    CaptionControls* captions_ = nullptr;
    IntelligenceNotesView* notes_ = nullptr;
};
