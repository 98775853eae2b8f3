#pragma once

#include "guides/step_guide_editor_view.h"

#include <QStackedWidget>

#include <functional>

class StepGuideRecorder;

// The guides page: the open guide's editor while the recorder shows it, else the list of
// guides. Each switch builds the shown view afresh, so no view state outlives it.
class StepGuideWorkspace final : public QStackedWidget {
    Q_OBJECT
public:
    StepGuideWorkspace(StepGuideRecorder& recorder, StepGuideEditor::Services services, std::function<void()> create,
                       std::function<void()> continueRecording, QWidget* parent = nullptr);

private:
    void follow();

    StepGuideRecorder& recorder_;
    StepGuideEditor::Services services_;
    std::function<void()> create_;
    std::function<void()> continueRecording_;
    std::optional<bool> showingEditor_;
};
