#include "guides/step_guide_recorder.h"

#include "guides/guide_validation.h"
#include "model/text_characters.h"
#include "recognition/intelligence_tools.h"

#include <QPointer>

#include <algorithm>

namespace {

bool isDrafted(const GuideStep& step)
{
    return step.actionEvidence && !step.actionEvidence->startsWith(QLatin1String("Protected field"));
}

} // namespace

void StepGuideRecorder::draftInstructions()
{
    if (recording_ || drafting_ || !model_ || !defaults_)
        return;
    if (const std::optional<QString> reason = IntelligenceTools::availabilityMessage(*model_)) {
        setProblem(*reason);
        return;
    }
    drafting_ = true;
    emit draftingChanged();
    // Steps added from now on are not drafted.
    draftTask_ = draftSteps(guide_.steps);
    // A guide with nothing to ask about is drafted before the handle is even stored.
    if (draftTask_.isDone())
        draftTask_ = {};
}

void StepGuideRecorder::cancelDrafting()
{
    // A copy: the task may clear the member while it hears of the cancel.
    const Task<> running = draftTask_;
    running.cancel();
}

void StepGuideRecorder::endDrafting()
{
    draftTask_ = {};
    if (!drafting_)
        return;
    drafting_ = false;
    emit draftingChanged();
}

Task<> StepGuideRecorder::draftSteps(QList<GuideStep> steps)
{
    QPointer<StepGuideRecorder> self(this);
    for (const GuideStep& original : steps) {
        if (!isDrafted(original))
            continue;
        std::optional<QString> answer;
        std::optional<QString> failure;
        try {
            answer = co_await IntelligenceTools::stepInstruction(*defaults_, *model_, *original.actionEvidence);
        } catch (const TaskCancelled&) {
            if (self)
                self->endDrafting();
            co_return;
        } catch (...) {
            failure = IntelligenceTools::failureSentence(std::current_exception()).value_or(QString());
        }
        if (!self)
            co_return;
        if (failure) {
            setProblem(QStringLiteral("Local AI could not finish. Recorded steps remain editable. ") + *failure);
            endDrafting();
            co_return;
        }
        // Only a step the user has neither edited nor removed takes the draft.
        const auto current = std::find_if(guide_.steps.begin(), guide_.steps.end(),
                                          [&](const GuideStep& s) { return s.id == original.id; });
        if (current == guide_.steps.end() || current->instruction != original.instruction)
            continue;
        current->instruction =
            TextCharacters::leading(answer->trimmed(), GuideValidation::maximumInstructionCharacters);
        current->generatedInstruction = true;
        emit guideChanged();
        save();
    }
    if (!self)
        co_return;
    setStatus(QStringLiteral("Local AI drafts are ready. Review every instruction for accuracy."));
    endDrafting();
}
