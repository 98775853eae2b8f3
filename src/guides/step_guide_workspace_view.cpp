#include "guides/step_guide_workspace_view.h"

#include "guides/step_guide_organizer_view.h"
#include "guides/step_guide_recorder.h"

StepGuideWorkspace::StepGuideWorkspace(StepGuideRecorder& recorder, StepGuideEditor::Services services,
                                       std::function<void()> create, std::function<void()> continueRecording,
                                       QWidget* parent)
    : QStackedWidget(parent), recorder_(recorder), services_(std::move(services)), create_(std::move(create)),
      continueRecording_(std::move(continueRecording))
{
    connect(&recorder_, &StepGuideRecorder::showingEditorChanged, this, &StepGuideWorkspace::follow);
    follow();
}

void StepGuideWorkspace::follow()
{
    const bool editor = recorder_.showingEditor();
    if (showingEditor_ == editor)
        return;
    showingEditor_ = editor;
    QWidget* fresh = editor ? static_cast<QWidget*>(new StepGuideEditor(recorder_, services_, continueRecording_))
                            : new StepGuideOrganizer(recorder_, create_);
    addWidget(fresh);
    setCurrentWidget(fresh);
    // The old view may be the sender of this switch ("All guides"): it goes once that is over.
    while (count() > 1) {
        QWidget* old = widget(0);
        removeWidget(old);
        QObject::disconnect(&recorder_, nullptr, old, nullptr);
        old->hide();
        old->deleteLater();
    }
}
