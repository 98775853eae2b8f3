#pragma once

#include "model/capture_project.h"
#include "timeline/timeline_edits.h"
#include "timeline/timeline_geometry.h"
#include "timeline/timeline_lanes.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class TrimHandleView;

// The scrolled content of the timeline: the ruler over the lane stack with the section
// overlays and the playhead, painted as one widget and hit-tested here. Only the trim
// handles are widgets of their own. Positions inside are measured from the content's left
// edge, `sideInset` points in from this widget's.
class TimelineContentView : public QWidget {
    Q_OBJECT
public:
    // What the content shows; the timeline hands a new one on each update.
    struct Scene {
        CaptureProject project;
        double time = 0;
        std::optional<TimelineSection> selection;
        double width = TimelineGeometry::narrowestWidth; // the content width W
    };

    explicit TimelineContentView(QWidget* parent = nullptr);
    ~TimelineContentView() override;

    void setScene(Scene scene);
    const Scene& scene() const { return scene_; }
    // The loaded thumbnails and waveforms, kept across scenes.
    void setMedia(TimelineMedia media);
    double duration() const { return duration_; }

    TrimHandleView* handle(bool isStart) const { return isStart ? startHandle_ : endHandle_; }

    // x in the content's coordinates of a point on the screen.
    double contentX(QPoint globalPosition) const;

    // The parts that assistive technology reads, in order: the ruler, then each shown lane
    // that has a name of its own. Their names and their rectangles in this widget.
    struct Part {
        QString name;
        QRectF rect;
    };
    QList<Part> accessibleParts() const;
    // The ids of the parts' accessible elements, kept so they go when the view goes.
    QList<unsigned> accessibleIds;

    // The ruler's press and drag: x in the content's coordinates, on every move.
    std::function<void(double x)> rulerDragged;
    // A click on a lane, as what it asks for.
    std::function<void(const LaneAction&)> laneClicked;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The lane under a point of this widget, with the point in the lane's coordinates.
    struct LaneHit {
        const LanePlace* place = nullptr;
        QPointF point;
    };
    LaneHit laneAt(QPointF position) const;
    const QList<MarkerBlock>& blocksOf(TimelineLane lane) const;
    void placeHandles();
    void paintRuler(QPainter& painter, const QRectF& exposed) const;
    void paintLanes(QPainter& painter, const QRectF& exposed) const;
    void paintOverlays(QPainter& painter, const QRectF& exposed) const;

    Scene scene_;
    double duration_ = TimelineEdits::minimumTrim;
    double lanesHeight_ = 0;
    QList<LanePlace> lanes_;
    TimelineMedia media_;
    std::array<QList<MarkerBlock>, 8> blocks_; // by lane
    // The lane and block a press began on; a release on the same one is a click.
    std::optional<TimelineLane> pressedLane_;
    std::optional<QUuid> pressedBlock_;
    TrimHandleView* startHandle_ = nullptr;
    TrimHandleView* endHandle_ = nullptr;
    bool scrubbing_ = false;
};
