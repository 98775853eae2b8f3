#include "capture/video_guide_controls.h"

#include "capture/step_guide_recording.h"

VideoGuideControls VideoGuideControls::of(const StepGuideRecording& recorder, bool videoPaused)
{
    VideoGuideControls c;
    const bool finishing = recorder.finishing();
    c.guideRecording = recorder.recording();
    c.problem = recorder.problem();
    c.canStart = !videoPaused && !finishing;
    c.canAddStep = !recorder.paused() && !finishing && !videoPaused;
    c.canPause = !finishing && !videoPaused;
    c.canFinish = !finishing;
    c.pauseTitle = recorder.paused() ? QStringLiteral("Resume guide") : QStringLiteral("Pause guide");
    if (!c.guideRecording)
        return c;
    c.count = QStringLiteral("Step guide: %1 saved").arg(recorder.stepCount());
    const int pending = recorder.pendingActions();
    if (pending > 0)
        c.progress = QStringLiteral("Saving %1 captured actions…").arg(pending);
    else if (recorder.stepCount() == 0)
        c.progress = QStringLiteral("Click inside the selected area, or choose Add step.");
    return c;
}
