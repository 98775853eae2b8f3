#include "app/guide_recording_flow.h"

#include "app/app_model.h"
#include "app/screenshot_flow.h"
#include "guides/step_guide_recorder.h"

#include <QPointer>

GuideRecordingFlow::GuideRecordingFlow(AppModel& model, StepGuideRecorder& guides) : model_(model), guides_(guides) {}

GuideRecordingFlow::~GuideRecordingFlow()
{
    if (flow_)
        flow_->cancel();
}

void GuideRecordingFlow::startStepGuideRecording(bool continuing)
{
    if (model_.busy() || model_.recording() || guides_.recording())
        return;
    const bool ready = continuing ? guides_.prepareToContinue() : guides_.startNewGuide();
    if (!ready) {
        if (!guides_.problem().isEmpty())
            model_.setError(guides_.problem());
        return;
    }
    model_.setBusy(true);
    model_.setError(QString());
    flow_ = resolveAndBegin();
}

Task<void> GuideRecordingFlow::resolveAndBegin()
{
    std::optional<CaptureSource> source;
    std::exception_ptr failure;
    try {
        Task<std::optional<CaptureSource>> resolving = model_.screenshots().resolveSource(false);
        source = co_await resolving;
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure || !source) {
        model_.setBusy(false);
        model_.screenshots().ownWindows().restore();
        if (failure)
            model_.present(failure);
        co_return;
    }
    QPointer<AppModel> model(&model_);
    guides_.beginRecording(*source, true, {}, [this, model] {
        if (model)
            guideFinished();
    });
}

void GuideRecordingFlow::guideFinished()
{
    model_.setBusy(false);
    model_.screenshots().ownWindows().restore();
    model_.showMainWindow();
    model_.setShowStepGuide(true);
}
