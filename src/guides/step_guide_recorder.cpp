#include "guides/step_guide_recorder.h"

#include "guides/guide_validation.h"

#include <algorithm>

StepGuideRecorder::StepGuideRecorder(GuideFileAsker* asker, QObject* parent) : QObject(parent), asker_(asker) {}

void StepGuideRecorder::setGuide(StepGuide guide)
{
    if (guide == guide_)
        return;
    guide_ = std::move(guide);
    emit guideChanged();
}

void StepGuideRecorder::setProblem(QString problem)
{
    if (problem == problem_)
        return;
    problem_ = std::move(problem);
    emit problemChanged();
}

void StepGuideRecorder::setStatus(QString status)
{
    if (status == status_)
        return;
    status_ = std::move(status);
    emit statusChanged();
}

void StepGuideRecorder::removeStep(const QUuid& id)
{
    const auto found =
        std::find_if(guide_.steps.cbegin(), guide_.steps.cend(), [&](const GuideStep& s) { return s.id == id; });
    if (found == guide_.steps.cend())
        return;
    removedIndex_ = found - guide_.steps.cbegin();
    removedStep_ = *found;
    guide_.steps.removeAt(removedIndex_);
    emit guideChanged();
    emit removedStepChanged();
}

void StepGuideRecorder::restoreRemovedStep()
{
    if (!removedStep_)
        return;
    // A full guide would become one no open accepts; the step stays remembered.
    if (guide_.steps.size() >= GuideValidation::maximumSteps) {
        setProblem(QStringLiteral("The guide already has 100 steps. Remove a step before undoing the removal."));
        return;
    }
    guide_.steps.insert(std::min(removedIndex_, guide_.steps.size()), *removedStep_);
    removedStep_.reset();
    emit guideChanged();
    emit removedStepChanged();
}
