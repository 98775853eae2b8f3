#include "app/recording_flow.h"

#include "guides/step_guide_recorder.h"

#include "app/app_model.h"
#include "app/current_source_framing.h"
#include "app/recording_framing.h"
#include "app/screenshot_flow.h"
#include "capture/capture_service.h"
#include "capture/device_monitor.h"
#include "capture/recorder.h"
#include "guides/step_guide_recorder.h"
#include "library/library.h"
#include "library/project_file.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "platform/awaitables.h"
#include "platform/defaults.h"
#include "platform/video_frames.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

// The user cancelled the set-up: told apart from a task cancelled because its owner went.
struct RecordingFlow::Canceled : std::exception {
    const char* what() const noexcept override { return "The recording was cancelled."; }
};

namespace {

// The longest countdown a stored setting may ask for, in seconds.
constexpr qint64 longestCountdown = 10;

// A number setting; a stored value that is not a finite number gives `fallback`.
double number(const Defaults& defaults, const QString& key, double fallback)
{
    if (!defaults.contains(key))
        return fallback;
    bool ok = false;
    const double value = defaults.string(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

std::optional<qint64> wholeNumber(const Defaults& defaults, const QString& key)
{
    if (!defaults.contains(key))
        return std::nullopt;
    bool ok = false;
    const qint64 value = defaults.string(key).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString text(const Defaults& defaults, const QString& key, const QString& fallback)
{
    return defaults.contains(key) ? defaults.string(key) : fallback;
}

// Sleeps `duration` on the main thread's clock, looking at `canceled` every few
// milliseconds; a cancellation ends it at once with Canceled.
template <typename Canceled>
Task<void> sleepChecking(std::chrono::milliseconds duration, std::shared_ptr<bool> canceled)
{
    const QDeadlineTimer deadline(duration, Qt::PreciseTimer);
    while (!*canceled) {
        const auto left = deadline.remainingTimeAsDuration();
        if (left <= 0ms)
            co_return;
        const auto step = std::min<std::chrono::milliseconds>(std::chrono::ceil<std::chrono::milliseconds>(left), 50ms);
        co_await sleepFor(step);
    }
    throw Canceled();
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KelvError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Something went wrong.");
    }
}

} // namespace

RecordingFlow::RecordingFlow(AppModel& model, Services services) : model_(model), services_(std::move(services))
{
    if (!services_.makeFraming) {
        services_.makeFraming = [capture = services_.capture](const CaptureSource& source, CaptureFormat format) {
            return std::make_unique<CurrentSourceFraming>(*capture, source, format);
        };
    }
}

RecordingFlow::~RecordingFlow()
{
    // Nothing may resume into a flow that is gone.
    for (std::optional<Task<void>>* task : {&setup_, &idlePreview_, &ticker_})
        if (*task)
            (*task)->cancel();
    for (const Task<void>& task : running_)
        task.cancel();
}

void RecordingFlow::restoreHiddenWindows()
{
    model_.screenshots().ownWindows().restore();
}

std::optional<QString> RecordingFlow::deviceID(bool enabled, const QString& key) const
{
    if (!enabled)
        return std::nullopt;
    return model_.defaults().string(key);
}

void RecordingFlow::installPreview(DeviceMonitor& monitor)
{
    monitor.onCamera = [this](const QImage& image) {
        QMetaObject::invokeMethod(
            &receiver_, [this, image] { model_.setCameraPreview(image); }, Qt::QueuedConnection);
    };
    monitor.onLevel = [this](double level) {
        QMetaObject::invokeMethod(
            &receiver_, [this, level] { model_.setMicrophoneLevel(level); }, Qt::QueuedConnection);
    };
}

// The idle preview.

void RecordingFlow::restartIdlePreview(bool active)
{
    if (idlePreviewStop_)
        *idlePreviewStop_ = true;
    std::optional<Task<void>> previous = std::move(idlePreview_);
    idlePreviewStop_ = std::make_shared<bool>(false);
    idlePreview_ = idlePreview(std::move(previous), idlePreviewStop_, active);
}

Task<void> RecordingFlow::stopIdlePreview()
{
    if (idlePreviewStop_)
        *idlePreviewStop_ = true;
    if (idlePreview_ && !idlePreview_->isDone()) {
        const Task<void> running = *idlePreview_;
        co_await running;
    }
    idlePreview_.reset();
    idlePreviewStop_.reset();
}

Task<void> RecordingFlow::idlePreview(std::optional<Task<void>> previous, std::shared_ptr<bool> stop, bool active)
{
    if (previous && !previous->isDone())
        co_await *previous;
    if (*stop || !active || model_.busy() || model_.recording())
        co_return;
    model_.setCameraPreview({});
    model_.setMicrophoneLevel(0);
    model_.setPreviewProblem({});
    auto monitor = std::make_shared<DeviceMonitor>(*services_.devices);
    const Defaults& defaults = model_.defaults();
    const bool camera = defaults.boolean(QStringLiteral("cameraEnabled"));
    const bool microphone = defaults.boolean(QStringLiteral("microphoneEnabled"));
    std::exception_ptr failure;
    try {
        if (camera)
            services_.capture->requestAccess(MediaType::video);
        if (microphone)
            services_.capture->requestAccess(MediaType::audio);
        if (!*stop) {
            installPreview(*monitor);
            const std::optional<QString> cameraID = deviceID(camera, QStringLiteral("cameraDevice"));
            const std::optional<QString> microphoneID = deviceID(microphone, QStringLiteral("microphoneDevice"));
            Task<void> started = monitor->start(cameraID, microphoneID);
            co_await started;
            while (!*stop) {
                Task<void> slept = sleepChecking<Canceled>(1000ms, stop);
                co_await slept;
            }
        }
    } catch (const Canceled&) {
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await monitor->stop();
    if (failure)
        model_.setPreviewProblem(describe(failure));
}

// Set-up and start.

void RecordingFlow::startRecording()
{
    if (model_.busy() || model_.recording() || model_.scrollCount() != 0)
        return;
    Library& library = model_.library();
    if (!library.ensureCaptureFolder()) {
        model_.setError(library.problem().value_or(QString()));
        return;
    }
    model_.setBusy(true);
    model_.setError({});
    model_.setNotice({});
    model_.setElapsed(0);
    stopAfterPause_ = false;
    model_.setEditingClipboardPreview(false);
    setupCanceled_ = std::make_shared<bool>(false);
    setup_ = setup(setupCanceled_);
}

void RecordingFlow::cancelRecordingSetup()
{
    if (model_.recording() || !setupCanceled_ || *setupCanceled_ || !settingUp())
        return;
    *setupCanceled_ = true;
    // A framing that waits for the user ends now rather than at its next click.
    if (framing_)
        framing_->cancel();
}

Task<void> RecordingFlow::setup(std::shared_ptr<bool> canceled)
{
    std::exception_ptr failure;
    try {
        Task<void> run = runSetup(canceled);
        co_await run;
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Task<void> abandoned = abandonSetup(failure);
        co_await abandoned;
    }
}

Task<void> RecordingFlow::runSetup(std::shared_ptr<bool> canceled)
{
    co_await stopIdlePreview();
    const Defaults& defaults = model_.defaults();
    const bool camera = defaults.boolean(QStringLiteral("cameraEnabled"));
    const bool microphone = defaults.boolean(QStringLiteral("microphoneEnabled"));
    if (camera)
        services_.capture->requestAccess(MediaType::video);
    if (microphone)
        services_.capture->requestAccess(MediaType::audio);
    const std::optional<QString> cameraID = deviceID(camera, QStringLiteral("cameraDevice"));
    const std::optional<QString> microphoneID = deviceID(microphone, QStringLiteral("microphoneDevice"));

    const std::optional<CaptureSource> chosen = co_await model_.screenshots().resolveSource(false);
    if (*canceled)
        throw Canceled();
    if (!chosen) {
        model_.setBusy(false);
        setupCanceled_.reset();
        co_return;
    }
    const CaptureFormat format =
        CaptureFormat::fromRawValue(defaults.string(QStringLiteral("captureFormat"))).value_or(CaptureFormat::free);
    framing_ = services_.makeFraming(*chosen, format);
    model_.setCameraPreview({});
    model_.setMicrophoneLevel(0);
    model_.setSystemLevel(0);
    if (camera || microphone) {
        monitor_ = std::make_unique<DeviceMonitor>(*services_.devices);
        installPreview(*monitor_);
        // Only named arguments to coroutines: GCC 12 may destroy temporaries there twice.
        Task<void> started = monitor_->start(cameraID, microphoneID);
        co_await started;
        if (*canceled)
            throw Canceled();
    }

    const std::optional<CaptureSource> framed = co_await framing_->prepare();
    if (!framed && !*canceled) {
        if (monitor_)
            co_await monitor_->stop();
        monitor_.reset();
        model_.setBusy(false);
        framing_.reset();
        restoreHiddenWindows();
        setupCanceled_.reset();
        co_return;
    }
    if (*canceled)
        throw Canceled();
    // The guide's file is chosen before the countdown; no file, no recording, no message.
    if (model_.videoGuideEnabled() && services_.guides && !services_.guides->startNewGuide()) {
        if (monitor_)
            co_await monitor_->stop();
        monitor_.reset();
        framing_.reset();
        model_.setBusy(false);
        restoreHiddenWindows();
        setupCanceled_.reset();
        co_return;
    }
    if (*canceled)
        throw Canceled();
    // The microphone's preview runs on until the recorder has started: a sound server may
    // hold a new stream's first sound back for up to two seconds, but not while another
    // stream of the same source runs, so the recording's sound starts with its picture.
    if (monitor_)
        co_await monitor_->closeCamera();

    const qint64 countdown = std::clamp<qint64>(defaults.integer(QStringLiteral("countdown")), 0, longestCountdown);
    for (qint64 left = countdown; left > 0; --left) {
        model_.setCountdown(int(left));
        Task<void> slept = sleepChecking<Canceled>(1000ms, canceled);
        co_await slept;
    }
    model_.setCountdown(0);
    if (*canceled)
        throw Canceled();
    if (framing_->sourceUnavailable())
        throw KelvError(sourceChanged);
    framing_->clearOfVideo();

    const CaptureProject project = buildProject(*framed, camera);
    Library& library = model_.library();
    library.prepareFolder(project);
    writeFirstCheckpoint(project);

    std::shared_ptr<Recorder> recorder = services_.makeRecorder();
    recorder->onCamera = [this](const QImage& image) {
        QMetaObject::invokeMethod(
            &receiver_, [this, image] { model_.setCameraPreview(image); }, Qt::QueuedConnection);
    };
    recorder->onLevel = [this](double level) {
        QMetaObject::invokeMethod(
            &receiver_, [this, level] { model_.setMicrophoneLevel(level); }, Qt::QueuedConnection);
    };
    recorder->onSystemLevel = [this](double level) {
        QMetaObject::invokeMethod(
            &receiver_, [this, level] { model_.setSystemLevel(level); }, Qt::QueuedConnection);
    };
    recorder_ = recorder;
    current_ = project;
    recorder->onFailure = [this](const QString& message) {
        QMetaObject::invokeMethod(
            &receiver_,
            [this, message] {
                // The stop reports the failure with what became of the tracks: said once.
                if (model_.recording())
                    stopRecording();
                else
                    model_.setError(message);
            },
            Qt::QueuedConnection);
    };
    const QString folder = library.folder(project);
    const bool systemAudio = defaults.boolean(QStringLiteral("systemAudio"));
    Task<void> started = recorder->start(*framed, folder, cameraID, microphoneID, systemAudio, project);
    co_await started;
    if (monitor_)
        co_await monitor_->stop();
    monitor_.reset();

    model_.setRecording(true);
    videoGuideSource_ = *framed;
    if (model_.videoGuideEnabled())
        beginVideoGuide(recorder);
    model_.setPaused(false);
    model_.setElapsed(0);
    model_.setActiveLayout(project.edits.layout(0));
    model_.setBusy(false);
    ticker_ = tick(recorder);
    model_.setNotice(services_.trayIcon
                         ? QStringLiteral("Recording. Use the floating controls, the tray icon, or your shortcut to stop.")
                         : QStringLiteral("Recording. Use the floating controls or your shortcut to stop."));
    // A stop that came while the recorder started ends the recording it started.
    const bool stopAsked = *canceled;
    setupCanceled_.reset();
    if (stopAsked)
        stopRecording();
}

CaptureProject RecordingFlow::buildProject(const CaptureSource& source, bool cameraEnabled) const
{
    const Defaults& defaults = model_.defaults();
    QString name = Library::screenshotName(QDateTime::currentDateTime());
    name.replace(QStringLiteral("Screenshot"), QStringLiteral("Recording"));
    const QSize size = source.outputSize();
    CaptureProject project(name, QStringLiteral("video"), size.width(), size.height());
    project.edits.format = source.outputFormat;
    ClickEffects effects;
    effects.enabled = defaults.contains(QStringLiteral("clickEffectsEnabled"))
                      && defaults.boolean(QStringLiteral("clickEffectsEnabled"));
    effects.style =
        ClickStyle::fromRawValue(defaults.string(QStringLiteral("clickEffectsStyle"))).value_or(ClickStyle::ripple);
    effects.color = text(defaults, QStringLiteral("clickEffectsColor"), QStringLiteral("6545EE"));
    effects.size = number(defaults, QStringLiteral("clickEffectsSize"), 1.0);
    project.edits.clickEffects = effects;
    project.clicks = QList<RecordedClick>();
    const CameraLayout layout =
        cameraEnabled
            ? CameraLayout::fromRawValue(defaults.string(QStringLiteral("recordingLayout"))).value_or(CameraLayout::pip)
            : CameraLayout(CameraLayout::screen);
    project.edits.cues = {LayoutCue(0, layout)};
    const qint64 corner = wholeNumber(defaults, QStringLiteral("recordingCorner")).value_or(3);
    project.edits.cameraCorner = corner >= 0 && corner <= 3 ? int(corner) : 3;
    const double cameraSize = number(defaults, QStringLiteral("recordingCameraSize"), 0);
    project.edits.cameraSize = cameraSize > 0 ? cameraSize : framing_->format().defaultCameraSize();
    return project;
}

void RecordingFlow::writeFirstCheckpoint(const CaptureProject& project) const
{
    const QString path = model_.library().fileURL(ProjectFile::checkpoint, project);
    const QByteArray json = Json::write(project.toJson(), Json::Compact);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        throw KelvError(QStringLiteral("The recording could not be prepared: “%1” could not be written. %2")
                            .arg(path, file.errorString()));
}

Task<void> RecordingFlow::abandonSetup(std::exception_ptr error)
{
    if (monitor_)
        co_await monitor_->stop();
    monitor_.reset();
    if (framing_)
        framing_->close();
    framing_.reset();
    model_.setCountdown(0);
    model_.setBusy(false);
    recorder_.reset();
    current_.reset();
    restoreHiddenWindows();
    bool canceled = false;
    try {
        std::rethrow_exception(error);
    } catch (const Canceled&) {
        canceled = true;
    } catch (...) {
    }
    if (canceled)
        model_.setNotice(canceledNotice);
    else
        model_.present(error);
    setupCanceled_.reset();
}

// The running recording.

Task<void> RecordingFlow::tick(std::shared_ptr<Recorder> recorder)
{
    for (;;) {
        model_.setElapsed(co_await recorder->elapsed());
        co_await sleepFor(250ms);
    }
}

void RecordingFlow::togglePause()
{
    if (!model_.recording() || model_.busy() || !recorder_)
        return;
    if (model_.paused() && framing_ && framing_->sourceUnavailable())
        return;
    model_.setBusy(true);
    running_.push_back(switchPause(recorder_));
}

Task<void> RecordingFlow::switchPause(std::shared_ptr<Recorder> recorder)
{
    const bool wasPaused = model_.paused();
    StepGuideRecorder* guides = services_.guides;
    if (!wasPaused && guides && guides->recording() && !guides->paused()) {
        guidePausedWithVideo_ = true;
        guides->pauseRecording();
    }
    const Caught<void> switched = co_await caught(recorder->pause(!wasPaused));
    if (switched)
        model_.setPaused(!wasPaused);
    // Only a guide this pause stopped resumes with the video.
    if (wasPaused && guidePausedWithVideo_) {
        if (guides && guides->recording() && guides->paused())
            guides->togglePause();
        guidePausedWithVideo_ = false;
    }
    model_.setBusy(false);
    if (stopAfterPause_) {
        stopAfterPause_ = false;
        stopRecording();
    }
}

void RecordingFlow::switchLayout(CameraLayout layout)
{
    if (!model_.recording() || !recorder_)
        return;
    running_.push_back(addCue(recorder_, layout));
}

Task<void> RecordingFlow::addCue(std::shared_ptr<Recorder> recorder, CameraLayout layout)
{
    const double t = co_await recorder->elapsed();
    if (current_)
        current_->edits.setLayout(layout, std::nullopt, t);
    model_.setActiveLayout(layout);
}

void RecordingFlow::startVideoGuide()
{
    StepGuideRecorder* guides = services_.guides;
    if (!guides || !model_.recording() || model_.paused() || model_.busy() || guides->recording() ||
        !videoGuideSource_)
        return;
    if (!guides->startNewGuide() || !recorder_)
        return;
    beginVideoGuide(recorder_);
}

namespace {

// Holds the recorder until the picture is taken, also when the recording ends meanwhile.
Task<QImage> videoFrame(std::shared_ptr<Recorder> recorder)
{
    Task<QImage> shot = recorder->guideScreenshot();
    co_return co_await shot;
}

} // namespace

void RecordingFlow::beginVideoGuide(const std::shared_ptr<Recorder>& recorder)
{
    if (!services_.guides || !videoGuideSource_)
        return;
    if (current_)
        current_->guideBookmark = services_.guides->guideBookmark();
    // The video's stop ends the guide.
    services_.guides->beginRecording(*videoGuideSource_, false, [recorder] { return videoFrame(recorder); }, [] {});
}

// The finish.

void RecordingFlow::stopRecording()
{
    if (!model_.recording()) {
        // Before the recording runs, stop cancels its set-up.
        cancelRecordingSetup();
        return;
    }
    if (stoppingRecording_)
        return;
    if (model_.busy()) {
        stopAfterPause_ = true;
        return;
    }
    if (!recorder_ || !current_)
        return;
    CaptureProject project = *current_;
    stopAfterPause_ = false;
    stoppingRecording_ = true;
    if (services_.guides && services_.guides->recording())
        services_.guides->finishRecording();
    videoGuideSource_.reset();
    guidePausedWithVideo_ = false;
    model_.setBusy(true);
    if (ticker_)
        ticker_->cancel();
    ticker_.reset();
    // Finished tasks are dropped; the running ones keep their recorder.
    std::erase_if(running_, [](const Task<void>& t) { return t.isDone(); });
    running_.push_back(complete(recorder_, std::move(project)));
}

Task<void> RecordingFlow::complete(std::shared_ptr<Recorder> recorder, CaptureProject project)
{
    Library& library = model_.library();
    const QString kept = QStringLiteral(" Any recorded files are preserved in ") + library.folder(project) + u'.';
    Caught<Recorder::Result> stopped = co_await caught(recorder->stop());
    if (!stopped) {
        model_.setNotice({});
        model_.setError(describe(stopped.failure) + kept);
        finishSession();
        co_return;
    }
    const Recorder::Result result = *stopped.value;
    if (current_) {
        if (current_->guideBookmark)
            project.guideBookmark = current_->guideBookmark;
        project.edits = current_->edits;
    }
    auto track = [&](const char* key) {
        const auto it = result.files.constFind(QLatin1String(key));
        return it == result.files.constEnd() ? std::nullopt : std::optional<MediaFile>(*it);
    };
    project.screen = track("screen");
    project.camera = track("camera");
    project.microphone = track("microphone");
    project.systemAudio = track("system");
    project.duration = result.duration;
    project.clicks = co_await recorder->recordedClicks();
    project.edits.start = project.screen ? project.screen->offset : 0;
    project.edits.end = result.duration;
    if (!project.camera)
        project.edits.cues = {LayoutCue(0, CameraLayout::screen)};

    try {
        library.save(project);
    } catch (...) {
        model_.setNotice({});
        model_.setError(describe(std::current_exception()) + kept);
        finishSession();
        co_return;
    }
    model_.setSelection(project.id);
    QFile::remove(library.fileURL(ProjectFile::checkpoint, project));

    if (project.screen) {
        const QString movie = library.fileURL(project.screen->name, project);
        VideoFrames* frames = services_.frames;
        auto decode = [frames, movie] { return frames->frame(movie, thumbnailTime, thumbnailBounds); };
        const QImage thumbnail = co_await onWorker(decode);
        if (!thumbnail.isNull() && thumbnail.save(library.fileURL(QStringLiteral("thumbnail.png"), project), "PNG"))
            emit library.projectsChanged();
    }

    model_.setNotice(savedNotice);
    if (!result.warnings.isEmpty())
        model_.setError(QStringLiteral("Your available tracks were saved. ") + result.warnings.join(u' '));
    finishSession();
}

void RecordingFlow::finishSession()
{
    if (framing_)
        framing_->close();
    framing_.reset();
    model_.setRecording(false);
    stoppingRecording_ = false;
    stopAfterPause_ = false;
    model_.setCameraPreview({});
    model_.setMicrophoneLevel(0);
    model_.setPaused(false);
    model_.setBusy(false);
    recorder_.reset();
    current_.reset();
    restoreHiddenWindows();
    model_.showMainWindow();
}
