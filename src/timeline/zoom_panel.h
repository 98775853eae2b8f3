#pragma once

#include "model/capture_project.h"
#include "model/zoom_marker.h"
#include "widgets/value_binding.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

// The inspector section that lists, adds, edits and removes a recording's zoom markers. It
// edits the host's project through `project` and keeps no copy of it; `seek` moves the
// playhead and `changed` follows each finished edit. Rows are keyed by the marker's id and
// updated in place, so a change of the project never cuts a drag or a value being typed.
class ZoomControls : public QWidget {
    Q_OBJECT
public:
    ZoomControls(ValueBinding<CaptureProject> project, double time, std::function<void(double)> seek,
                 std::function<void()> changed, QWidget* parent = nullptr);
    ~ZoomControls() override;

    // The playhead moved: the add button follows it.
    void setTime(double time);
    // Shows the project as it is now: rows added, removed, reordered and updated.
    void refresh();

    // Adds a marker at the playhead and calls `changed`; nothing at or past the trim end.
    void addAtPlayhead();
    // Removes the marker with this one's id, then calls `changed`, also when it was gone.
    void removeMarker(const ZoomMarker& marker);
    // One field of the listed marker with this one's id; reads fall back to `marker`, writes
    // re-apply the time limits and are ignored for a value that is no finite number or once
    // the marker is no longer listed.
    ValueBinding<double> markerBinding(const ZoomMarker& marker, double ZoomMarker::*field);

private:
    class Row;
    void finished();

    ValueBinding<CaptureProject> project_;
    double time_ = 0;
    std::function<void(double)> seek_;
    std::function<void()> changed_;
    QPushButton* add_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QHash<QUuid, Row*> rows_;
};
