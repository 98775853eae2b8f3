#include "guides/step_guide_recorder.h"

#include "capture/recording_click_monitor.h"
#include "guides/guide_input_monitor.h"
#include "guides/guide_validation.h"
#include "library/screenshot_png.h"
#include "model/kelv_error.h"
#include "model/text_characters.h"
#include "platform/awaitables.h"
#include "platform/defaults.h"
#include "recognition/intelligence_consent.h"
#include "recognition/text_recognition.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

const QString startedStatus = QStringLiteral("Click inside your selected area. Review screenshots before sharing.");
const QString unavailableProblem =
    QStringLiteral("Click monitoring is unavailable. Check that Kelvoran runs on X11 and try again.");
const QString overflowProblem =
    QStringLiteral("Actions arrived too quickly. Recording paused; review your last steps before resuming.");
const QString limitStatus = QStringLiteral("100-step limit reached. Stop and start another guide.");
const QString resumedStatus = QStringLiteral("Click to capture the next step.");
const QString finishingStatus = QStringLiteral("Finishing captured actions…");
const QString unencodedReason = QStringLiteral("Screenshot could not be saved.");

// Recorded text never makes the guide one that an open refuses.
QString instructionFor(const GuideActionContext& context)
{
    return TextCharacters::leading(context.fallbackInstruction(), GuideValidation::maximumInstructionCharacters);
}

QString reasonOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KelvError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("The screen could not be read.");
    }
}

} // namespace

QSize StepGuideRecorder::stepImageSize(QSize size)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= stepImageSide)
        return size;
    const double factor = double(stepImageSide) / longer;
    return QSize(std::max(1, int(std::lround(size.width() * factor))),
                 std::max(1, int(std::lround(size.height() * factor))));
}

void StepGuideRecorder::setRecordingServices(GuideRecordingServices services)
{
    recordingServices_.emplace(std::move(services));
}

void StepGuideRecorder::setRecording(bool value)
{
    if (value == recording_)
        return;
    recording_ = value;
    emit recordingChanged();
}

void StepGuideRecorder::setPaused(bool value)
{
    if (value == paused_)
        return;
    paused_ = value;
    emit pausedChanged();
}

void StepGuideRecorder::setFinishing(bool value)
{
    if (value == finishing_)
        return;
    finishing_ = value;
    emit finishingChanged();
}

void StepGuideRecorder::setPendingActions(int value)
{
    if (value == pendingActions_)
        return;
    pendingActions_ = value;
    emit pendingActionsChanged();
}

void StepGuideRecorder::beginRecording(const CaptureSource& source, bool showsPanel, ScreenshotProvider screenshot,
                                       std::function<void()> finish)
{
    screenshotProvider_ = std::move(screenshot);
    finish_ = std::move(finish);
    currentSource_ = source;
    queued_.clear();
    setPendingActions(0);
    ++generation_;
    ++captureID_;
    capturing_ = false;
    const Task<> running = std::exchange(capture_, {});
    running.cancel();

    setRecording(true);
    setPaused(false);
    setFinishing(false);
    setStatus(startedStatus);

    bool watching = false;
    if (recordingServices_) {
        GuideRecordingServices& services = *recordingServices_;
        const quint64 session = ++clickSession_;
        // Presses arrive on the watcher's thread; everything is read on the main thread.
        watching = services.clicks.start(source, [this, session](int, double x, double y, double) {
            QMetaObject::invokeMethod(this, [this, session, x, y] { clickedAt(session, x, y); }, Qt::QueuedConnection);
        });
        services.typing.setEnabled(true);
        watching = watching && services.typing.start(source, [this, source](const GuideActionContext& context) {
            handleAction(context, source);
        });
    }
    if (!watching) {
        setProblem(unavailableProblem);
        finishRecording();
        return;
    }
    if (showsPanel && recordingServices_->showPanel)
        panel_ = recordingServices_->showPanel();
}

void StepGuideRecorder::clickedAt(quint64 session, double x, double y)
{
    if (session != clickSession_ || !recording_ || !currentSource_ || !recordingServices_)
        return;
    const CaptureSource source = *currentSource_;
    const GuideActionContext context = recordingServices_->typing.context(QPointF(x, y), source);
    // Typing before the click becomes the earlier step.
    recordingServices_->typing.flush();
    handleAction(context, source);
}

void StepGuideRecorder::handleAction(const GuideActionContext& context, const CaptureSource& source)
{
    if (!recording_ || paused_)
        return;
    if (capturing_) {
        if (queued_.size() < queueLimit) {
            queued_.append({source, context});
            setPendingActions(int(queued_.size()) + 1);
        } else {
            setProblem(overflowProblem);
            pauseRecording();
        }
        return;
    }
    if (guide_.steps.size() >= GuideValidation::maximumSteps) {
        setStatus(limitStatus);
        pauseRecording();
        return;
    }
    const quint64 id = ++captureID_;
    capturing_ = true;
    setPendingActions(int(queued_.size()) + 1);
    Task<> task = captureAction(context, source, generation_, id);
    // A capture that ended at once has already moved on.
    if (capturing_ && captureID_ == id)
        capture_ = task;
}

Task<> StepGuideRecorder::captureAction(GuideActionContext context, CaptureSource source, quint64 generation,
                                        quint64 captureID)
{
    QPointer<StepGuideRecorder> self(this);
    std::exception_ptr failure;
    bool cancelled = false;
    QImage image;
    try {
        Task<QImage> shot;
        if (screenshotProvider_)
            shot = screenshotProvider_();
        else if (recordingServices_ && recordingServices_->screenshot)
            shot = recordingServices_->screenshot(source);
        else
            throw KelvError(QStringLiteral("The screen could not be read."));
        image = co_await shot;
    } catch (const TaskCancelled&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Everything below may find the recorder gone.
    if (!self)
        co_return;
    const auto stale = [&] { return cancelled || !recording_ || paused_ || generation_ != generation; };
    if (failure) {
        if (generation_ == generation) {
            setProblem(QStringLiteral("Capture failed. ") + reasonOf(failure));
            pauseRecording();
        }
        captureFinished(captureID);
        co_return;
    }
    if (stale()) {
        captureFinished(captureID);
        co_return;
    }

    QByteArray png;
    bool encoded = false;
    try {
        png = co_await onWorker([&image]() -> QByteArray {
            const QSize size = stepImageSize(image.size());
            const QImage scaled = size == image.size()
                                      ? image
                                      : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return ScreenshotPng::encode(scaled).bytes;
        });
        encoded = true;
    } catch (const TaskCancelled&) {
        cancelled = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!encoded && !cancelled) {
        if (generation_ == generation) {
            setProblem(QStringLiteral("Capture failed. ") + unencodedReason);
            pauseRecording();
        }
        captureFinished(captureID);
        co_return;
    }
    if (stale()) {
        captureFinished(captureID);
        co_return;
    }

    const QUuid step = appendStep(context, std::move(png));
    if (!save()) {
        pauseRecording();
        captureFinished(captureID);
        co_return;
    }

    TextRecognizer* recognizer = recordingServices_ ? recordingServices_->recognizer : nullptr;
    if (recognizer && context.kind == u"click" && context.label.isEmpty() && !context.secure) {
        const QString created = instructionFor(context);
        QString nearby;
        try {
            nearby = co_await TextRecognition::nearestLabel(*recognizer, image, context.point);
        } catch (const TaskCancelled&) {
            cancelled = true;
        } catch (...) {
            nearby.clear(); // unreadable counts as no text
        }
        if (!self)
            co_return;
        if (!cancelled && generation_ == generation && refineStep(step, created, context.withNearbyText(nearby)))
            save();
    }
    captureFinished(captureID);
}

QUuid StepGuideRecorder::appendStep(const GuideActionContext& context, QByteArray imagePNG)
{
    GuideStep step(instructionFor(context), std::move(imagePNG), context.point);
    step.actionEvidence = context.prompt();
    const QUuid id = step.id;
    guide_.steps.append(std::move(step));
    emit guideChanged();
    setStatus(QStringLiteral("Step %1 captured.").arg(guide_.steps.size()));
    return id;
}

bool StepGuideRecorder::refineStep(const QUuid& id, const QString& createdWith, const GuideActionContext& context)
{
    const auto found =
        std::find_if(guide_.steps.begin(), guide_.steps.end(), [&](const GuideStep& s) { return s.id == id; });
    // A step the user edited keeps the user's words.
    if (found == guide_.steps.end() || found->instruction != createdWith)
        return false;
    const QString instruction = instructionFor(context);
    const QString evidence = context.prompt();
    if (found->instruction == instruction && found->actionEvidence == evidence)
        return false;
    found->instruction = instruction;
    found->actionEvidence = evidence;
    emit guideChanged();
    return true;
}

void StepGuideRecorder::captureFinished(quint64 captureID)
{
    if (captureID != captureID_)
        return;
    capturing_ = false;
    capture_ = {};
    setPendingActions(int(queued_.size()));
    if (recording_ && !paused_ && !queued_.isEmpty()) {
        const QueuedAction next = queued_.takeFirst();
        handleAction(next.context, next.source);
        // A refused action leaves nothing pending behind it.
        if (!capturing_)
            setPendingActions(int(queued_.size()));
    }
    if (finishing_ && !capturing_)
        endFinishing();
}

void StepGuideRecorder::pauseRecording()
{
    setPaused(true);
    if (recordingServices_) {
        recordingServices_->typing.setEnabled(false);
        recordingServices_->typing.reset();
    }
    queued_.clear();
    ++generation_;
    // It still ends through captureFinished, which then counts what is left.
    const Task<> running = capture_;
    running.cancel();
}

void StepGuideRecorder::togglePause()
{
    if (!paused_) {
        pauseRecording();
        return;
    }
    setPaused(false);
    if (recordingServices_)
        recordingServices_->typing.setEnabled(true);
    setStatus(resumedStatus);
}

void StepGuideRecorder::addManualStep()
{
    if (!currentSource_ || !recording_ || paused_ || finishing_)
        return;
    GuideActionContext context;
    context.kind = QStringLiteral("manual");
    context.point = guide_.steps.isEmpty() ? QPointF(0.5, 0.5) : guide_.steps.last().click;
    handleAction(context, *currentSource_);
}

void StepGuideRecorder::finishRecording()
{
    if (!recording_ || finishing_)
        return;
    if (recordingServices_) {
        // Typing not yet delivered still becomes a step.
        recordingServices_->typing.flush();
        recordingServices_->clicks.stop();
        recordingServices_->typing.stop();
    }
    ++clickSession_;
    setFinishing(true);
    setStatus(finishingStatus);
    // Queued actions go on being captured; the last one to end finishes.
    if (!capturing_)
        endFinishing();
}

void StepGuideRecorder::endFinishing()
{
    setRecording(false);
    setFinishing(false);
    ++generation_;
    queued_.clear();
    currentSource_.reset();
    panel_.reset();
    // The provider may hold a recording's engine; it is not needed any more.
    screenshotProvider_ = {};
    save();
    if (const std::function<void()> finish = std::exchange(finish_, {}))
        finish();
    if (defaults_ && defaults_->boolean(IntelligenceConsent::key))
        draftInstructions();
}
