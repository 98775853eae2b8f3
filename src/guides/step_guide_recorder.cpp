#include "guides/step_guide_recorder.h"

#include "capture/recording_click_monitor.h"
#include "guides/guide_file_writer.h"
#include "guides/guide_input_monitor.h"
#include "guides/guide_validation.h"
#include "model/json_codec.h"
#include "platform/defaults.h"

#include <QDir>
#include <QSet>

#include <algorithm>

StepGuideRecorder::StepGuideRecorder(GuideFileAsker* asker, QObject* parent) : QObject(parent), asker_(asker)
{
    startWriter();
}

StepGuideRecorder::StepGuideRecorder(GuideFileAsker* asker, StepGuideServices services, QObject* parent)
    : QObject(parent), asker_(asker), defaults_(&services.defaults), model_(&services.model),
      accessibility_(&services.accessibility)
{
    startWriter();
    const QJsonValue data = defaults_->json(recentKey);
    if (!data.isArray())
        return;
    QList<GuideFileEntry> stored;
    try {
        stored = Json::fromValue<QList<GuideFileEntry>>(data);
    } catch (const KelvError&) {
        return;
    }
    // The list keeps its rules even when the stored data broke them.
    QSet<QString> seen;
    for (GuideFileEntry& entry : stored) {
        if (recent_.size() == recentLimit)
            break;
        if (QDir::isAbsolutePath(entry.path) && !seen.contains(entry.path)) {
            seen.insert(entry.path);
            recent_.append(std::move(entry));
        }
    }
}

StepGuideRecorder::~StepGuideRecorder()
{
    // The task resumes later and finds the recorder gone; it touches nothing then.
    const Task<> running = draftTask_;
    running.cancel();
    const Task<> capturing = capture_;
    capturing.cancel();
    // The watchers call back into this object.
    if (recording_ && !finishing_ && recordingServices_) {
        recordingServices_->clicks.stop();
        recordingServices_->typing.stop();
    }
}

void StepGuideRecorder::showOrganizer()
{
    setShowingEditor(false);
}

void StepGuideRecorder::setShowingEditor(bool showing)
{
    if (showing == showingEditor_)
        return;
    showingEditor_ = showing;
    emit showingEditorChanged();
}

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
