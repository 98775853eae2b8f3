#pragma once

#include "model/capture_project.h"
#include "model/walkthrough_cue.h"
#include "widgets/value_binding.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The inspector section that lists, adds, edits and removes a recording's walkthrough cues of
// one kind: text notes, or authored click highlights when `clicks` is set. It edits the
// host's project through `project` and keeps no copy of it; `changed` follows each finished
// edit, `seek` moves the playhead, `place` lets the user position a cue in the preview.
// Rows are keyed by the cue's id and updated in place, so a change of the project never cuts
// a drag or the text being typed.
class WalkthroughControls : public QWidget {
    Q_OBJECT
public:
    WalkthroughControls(ValueBinding<CaptureProject> project, double time, bool clicks, std::function<void()> changed,
                        std::function<void(double)> seek, std::function<void(const WalkthroughCue&)> place,
                        QWidget* parent = nullptr);
    ~WalkthroughControls() override;

    // The playhead moved: the add button follows it.
    void setTime(double time);
    // Shows the project as it is now: rows added, removed, reordered and updated.
    void refresh();

    // Adds a cue of the panel's kind at the playhead, then calls `changed` and `place` with it.
    void addAtPlayhead();
    // Removes the cue with this one's id, then calls `changed`, also when it was gone.
    void removeCue(const WalkthroughCue& cue);
    // The listed cue with this one's id; reads fall back to `cue`, writes keep the limits and
    // are ignored once the cue is no longer listed.
    ValueBinding<WalkthroughCue> cueBinding(const WalkthroughCue& cue);

private:
    class Row;
    void finished();

    ValueBinding<CaptureProject> project_;
    double time_ = 0;
    bool clicks_ = false;
    std::function<void()> changed_;
    std::function<void(double)> seek_;
    std::function<void(const WalkthroughCue&)> place_;
    QPushButton* add_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QHash<QUuid, Row*> rows_;
};
