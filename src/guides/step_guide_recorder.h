#pragma once

#include "guides/guide_step.h"
#include "guides/step_guide.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class GuideFileAsker;

// The guide controller: holds the open guide and reports the outcome of guide commands in
// `status` (success) and `problem` (failure; empty when there is none). A command leaves the
// other text as it was. Lives on the main thread.
class StepGuideRecorder : public QObject {
    Q_OBJECT
public:
    // `asker` answers the commands' questions about files; it must outlive the recorder.
    explicit StepGuideRecorder(GuideFileAsker* asker = nullptr, QObject* parent = nullptr);

    const StepGuide& guide() const { return guide_; }
    // The views edit the open guide in place through this.
    void setGuide(StepGuide guide);

    // The last removed step, kept for one undo, and the position it was removed from.
    const std::optional<GuideStep>& removedStep() const { return removedStep_; }
    qsizetype removedIndex() const { return removedIndex_; }

    const QString& problem() const { return problem_; }
    void setProblem(QString problem);
    const QString& status() const { return status_; }
    void setStatus(QString status);

    // Removes the first step with `id` and remembers it in place of any earlier one.
    void removeStep(const QUuid& id);
    // Puts the remembered step back where it was, or last when the guide has become shorter.
    void restoreRemovedStep();

    // Asks for a folder and writes a new folder into it: the Markdown file and one marked
    // PNG per step. Earlier pictures stay when a later step fails.
    void exportMarkdown();
    // Ask for a file and write the guide's PDF or HTML page there; nothing is written when
    // a step cannot be drawn.
    void exportPDF();
    void exportHTML();

signals:
    void guideChanged();
    void removedStepChanged();
    void problemChanged();
    void statusChanged();

private:
    GuideFileAsker* asker_ = nullptr;
    StepGuide guide_;
    std::optional<GuideStep> removedStep_;
    qsizetype removedIndex_ = 0;
    QString problem_;
    QString status_;
};
