#pragma once

#include "model/capture_project.h"
#include "timeline/timeline_edits.h"
#include "video/audio_waveform.h"
#include "widgets/value_binding.h"

#include <QImage>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QScrollArea;
class QSlider;
class QToolButton;
class TimelineContentView;

// The video editor's timeline pane: a header with Split and Delete section, the zoom row,
// the scrolling ruler and lanes with the trim, deleted sections, splits, selection and
// playhead over them, the playhead slider, and the row that restores deleted sections.
// It edits the host's working project through `project` and calls `commit` once per
// finished edit; the host calls `refresh` or `setTime` after it changed anything, and the
// pane updates in place, keeping its zoom and loaded media.
class VideoTimeline : public QWidget {
    Q_OBJECT
public:
    using Selection = std::optional<TimelineSection>;

    VideoTimeline(ValueBinding<CaptureProject> project, double time, QString folder,
                  ValueBinding<Selection> selection, std::function<void(double)> seek, std::function<void()> commit,
                  std::function<void(const QString&)> selectInspector, QWidget* parent = nullptr);

    // The host's playhead moved.
    void setTime(double time);
    // The project or the selection changed.
    void refresh();

    double time() const { return time_; }
    CaptureProject project() const { return project_.get(); }
    double zoom() const { return zoom_; }
    const QString& folder() const { return folder_; }
    // The duration times are mapped with (the stored one, at least 0.1), and the content width.
    double duration() const;
    double contentWidth() const;

    // Called whenever the shown project's id changes, the first one included: the media of
    // the lanes load for that project.
    void setMediaLoad(std::function<void()> load);

    // What the media lanes show; filled by the media loading and kept across updates.
    const QList<QImage>& screenFrames() const { return screenFrames_; }
    const QList<QImage>& cameraFrames() const { return cameraFrames_; }
    const AudioWaveformData& microphoneWave() const { return microphoneWave_; }
    const AudioWaveformData& systemWave() const { return systemWave_; }
    void setScreenFrames(QList<QImage> frames);
    void setCameraFrames(QList<QImage> frames);
    void setMicrophoneWave(AudioWaveformData wave);
    void setSystemWave(AudioWaveformData wave);

    // The sections of the trim range and the editing operations, on the host's project.
    QList<TimelineSection> sections() const;
    bool canDeleteSelection() const;
    void selectSection(double t);
    void selectSectionAtX(double x, double width);
    void splitAtPlayhead();
    void deleteSelection();
    void restoreDeletedSections();
    void resetTrim();
    void dragTrimHandle(double x, bool isStart, double width);
    void finishTrimDrag(bool isStart);
    void adjustTrim(bool increment, bool isStart);
    // A marker's click: the playhead to `time`, then the inspector panel `inspector`.
    void jump(double time, const QString& inspector);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TimelineEditState state() const;
    void apply(const TimelineEditResult& result);
    void buildHeader();
    void buildZoomRow();
    void buildArea();
    void buildPlayheadRow();
    void buildRemovedRow();
    void paintSymbol();
    void showMedia();

    ValueBinding<CaptureProject> project_;
    double time_ = 0;
    QString folder_;
    ValueBinding<Selection> selection_;
    std::function<void(double)> seek_;
    std::function<void()> commit_;
    std::function<void(const QString&)> selectInspector_;
    std::function<void()> mediaLoad_;
    std::optional<QUuid> loadedId_;

    double zoom_ = 1;
    AudioWaveformData microphoneWave_;
    AudioWaveformData systemWave_;
    QList<QImage> screenFrames_;
    QList<QImage> cameraFrames_;

    QLabel* symbol_ = nullptr;
    QAction* split_ = nullptr;
    QToolButton* delete_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QSlider* zoomSlider_ = nullptr;
    QToolButton* resetTrim_ = nullptr;
    QLabel* trimLabel_ = nullptr;
    QScrollArea* area_ = nullptr;
    TimelineContentView* content_ = nullptr;
    QSlider* playhead_ = nullptr;
    QWidget* removedRow_ = nullptr;
};
