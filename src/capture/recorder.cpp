#include "capture/recorder.h"

#include "capture/capture_service.h"
#include "capture/frame_cropper.h"
#include "capture/track_writer.h"
#include "library/project_file.h"
#include "model/kelv_error.h"
#include "platform/awaitables.h"
#include "platform/host_clock.h"
#include "platform/screen_stream.h"

#include <QDeadlineTimer>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

const QString screenKey = QStringLiteral("screen");
const QString cameraKey = QStringLiteral("camera");
const QString microphoneKey = QStringLiteral("microphone");
const QString systemKey = QStringLiteral("system");

// How the computer's sound is asked for: the rate and channels its output plays at most.
const AudioStreamDescription& systemAudioSettings()
{
    using D = AudioStreamDescription;
    static const D settings{D::linearPCM, 48000, 2, 32, D::isFloat | D::isPacked};
    return settings;
}

// How microphone sound is recorded: linear PCM, 48000 Hz, one channel, 32-bit float.
const AudioStreamDescription& microphoneSettings()
{
    using D = AudioStreamDescription;
    static const D settings{D::linearPCM, 48000, 1, 32, D::isFloat | D::isPacked};
    return settings;
}

std::optional<CaptureDevice> findDevice(DeviceCapture& devices, MediaType type, const QString& id)
{
    for (const CaptureDevice& device : devices.devices(type)) {
        if (device.uniqueID == id)
            return device;
    }
    return std::nullopt;
}

// The part of the root window a display or region source covers, in whole pixels with an
// even width and height, as the video encoder needs.
QRect screenArea(const CaptureSource& source)
{
    const double scale = source.filter ? source.filter->pointPixelScale : source.region.scale;
    const QPoint origin = source.filter ? source.filter->display.frame.topLeft() : QPoint();
    const QRectF& r = source.region.rect;
    QRect area = QRectF(r.topLeft() * scale, r.size() * scale).toAlignedRect().translated(origin);
    if (source.filter)
        area = area.intersected(source.filter->display.frame);
    area.setWidth(area.width() & ~1);
    area.setHeight(area.height() & ~1);
    return area;
}

} // namespace

Recorder::Recorder(RecorderServices services)
    : services_(std::move(services)), queue_(QStringLiteral("com.kelvoran.capture"))
{
}

Recorder::~Recorder()
{
    if (clickMonitor_)
        clickMonitor_->stop();
    if (stream_)
        stream_->stop();
    queue_.post([this] { stopDevices(); });
    queue_.drain();
}

void Recorder::addWriter(const QString& key, const QString& folder, const QString& file, bool video, double frameSlot)
{
    writers_[key] = std::make_unique<TrackWriter>(QDir(folder).filePath(file), video, services_.trackFiles, frameSlot);
}

Task<void> Recorder::start(CaptureSource source, QString folder, std::optional<QString> cameraID,
                           std::optional<QString> microphoneID, bool systemAudio,
                           std::optional<CaptureProject> recoveryProject)
{
    recoveryProject_ = std::move(recoveryProject);
    windowID_ = source.isWindow() ? source.windowID : std::nullopt;
    if (source.isWindow() && source.windowFrame)
        windowSize_ = source.windowFrame->size();
    recoveryURL_ = QDir(folder).filePath(ProjectFile::checkpoint);

    // Devices may take a moment to open: the queue does it, before any sample can arrive.
    // The recording begins as soon as they are open, with or without sound: a sound server
    // may hold a new stream's first sound back for up to two seconds, and waiting for it
    // would leave what was on screen meanwhile out of the recording. Such a track starts
    // that much later, in step all the same.
    co_await onQueue(queue_, [&] {
        configure(source, folder, cameraID, microphoneID, systemAudio);
        startDevices();
        beginAccepting();
    });
    std::exception_ptr refused;
    try {
        stream_->start([this](
                           MediaSample frame) { queue_.post([this, frame = std::move(frame)] { screenFrame(frame); }); },
                       [this](const QString& reason) { streamStopped(reason); });
    } catch (...) {
        refused = std::current_exception();
    }
    if (refused) {
        co_await onQueue(queue_, [this] {
            accepting_ = false;
            stopDevices();
        });
        std::rethrow_exception(refused);
    }
    clickMonitor_ =
        std::make_unique<RecordingClickMonitor>(services_.clicks, services_.screen, services_.ownWindowCapturable);
    const bool watching = clickMonitor_->start(source, [this](int button, double x, double y, double time) {
        queue_.post([this, button, x, y, time] { click(button, x, y, time); });
    });
    co_await onQueue(queue_, [this, watching] { clickTrackingAvailable_ = watching; });
}

void Recorder::configure(const CaptureSource& source, const QString& folder, const std::optional<QString>& cameraID,
                         const std::optional<QString>& microphoneID, bool systemAudio)
{
    if (microphoneID && !microphoneID->isEmpty() && !findDevice(services_.devices, MediaType::audio, *microphoneID))
        throw KelvError(QStringLiteral("The selected microphone is no longer available. Choose another input."));
    const StreamConfiguration config = services_.captureService.configuration(source, true);
    if (source.isWindow() && source.windowCrop)
        cropper_ = std::make_unique<FrameCropper>(*source.windowCrop, QSizeF(source.outputSize()));

    // A slot the machine could not grab in repeats the frame before it: the screen's file
    // keeps its length in frames as well as in time.
    addWriter(screenKey, folder, QStringLiteral("screen.mov"), true, config.minimumFrameInterval.seconds());
    if (systemAudio)
        addWriter(systemKey, folder, QStringLiteral("system.m4a"), false);
    if (microphoneID)
        addWriter(microphoneKey, folder, QStringLiteral("microphone.m4a"), false);

    if (cameraID)
        openCamera(*cameraID, folder);
    if (microphoneID)
        openMicrophone(*microphoneID);
    if (systemAudio)
        openSystemAudio();

    ScreenStreamSettings settings;
    if (source.isWindow()) {
        if (!source.windowID)
            throw KelvError(QStringLiteral("The selected window is no longer available."));
        settings.windowID = source.windowID;
    } else {
        settings.area = screenArea(source);
    }
    settings.showCursor = config.showsCursor;
    settings.frameInterval = config.minimumFrameInterval.seconds();
    stream_ = services_.screens.open(settings);
}

void Recorder::openCamera(const QString& id, const QString& folder)
{
    std::optional<CaptureDevice> device = findDevice(services_.devices, MediaType::video, id);
    if (!device && id.isEmpty())
        device = services_.devices.defaultDevice(MediaType::video);
    if (!device)
        throw KelvError(QStringLiteral("The selected camera is not available. Choose another camera."));
    try {
        inputs_.emplace_back(cameraKey, services_.devices.openCamera(*device, {}));
    } catch (const DeviceCapture::Refused& refused) {
        throw KelvError(refused.part() == DeviceCapture::Refused::input
                            ? QStringLiteral("The selected camera could not be opened.")
                            : QStringLiteral("Camera recording is not supported by this device."));
    }
    addWriter(cameraKey, folder, QStringLiteral("camera.mov"), true);
}

void Recorder::openMicrophone(const QString& id)
{
    std::optional<CaptureDevice> device = findDevice(services_.devices, MediaType::audio, id);
    if (!device && id.isEmpty())
        device = services_.devices.defaultDevice(MediaType::audio);
    if (!device)
        throw KelvError(QStringLiteral("The selected microphone is unavailable. Choose another input."));
    try {
        inputs_.emplace_back(microphoneKey, services_.devices.openMicrophone(*device, microphoneSettings()));
    } catch (const DeviceCapture::Refused& refused) {
        throw KelvError(refused.part() == DeviceCapture::Refused::input
                            ? QStringLiteral("The selected microphone could not be opened.")
                            : QStringLiteral("Microphone recording is not supported by this device."));
    }
}

void Recorder::openSystemAudio()
{
    const std::optional<CaptureDevice> device = services_.devices.systemAudioDevice();
    if (!device)
        throw KelvError(QStringLiteral("Computer audio cannot be recorded: no sound server is running."));
    try {
        inputs_.emplace_back(systemKey, services_.devices.openMicrophone(*device, systemAudioSettings()));
    } catch (const DeviceCapture::Refused&) {
        throw KelvError(QStringLiteral("Computer audio cannot be recorded in this format."));
    }
}

// Samples that come before the recording begins only feed the previews and levels.
void Recorder::startDevices()
{
    for (auto& [key, input] : inputs_) {
        input->start([this, key = key](DeviceSample sample) {
            queue_.post([this, key, sample = std::move(sample)] { deviceSample(key, sample); });
        });
    }
}

void Recorder::beginAccepting()
{
    origin_ = hostTime();
    accepting_ = true;
}

Task<void> Recorder::waitForSound(std::function<bool()> ready)
{
    const QDeadlineTimer deadline(services_.soundWaitMs);
    for (;;) {
        const bool done = co_await onQueue(queue_, [&ready] { return ready(); });
        if (done || deadline.hasExpired())
            co_return;
        co_await sleepFor(std::chrono::milliseconds(10));
    }
}

// Whether every sound track that has begun holds sound up to `time`.
bool Recorder::soundReached(double time) const
{
    for (const auto& [key, input] : inputs_) {
        if (key == cameraKey)
            continue;
        const auto writer = writers_.find(key);
        if (writer == writers_.end() || !writer->second->first())
            continue;
        const auto reached = soundReached_.find(key);
        if (reached == soundReached_.end() || reached->second < time)
            return false;
    }
    return true;
}

void Recorder::stopDevices()
{
    for (auto& [key, input] : inputs_)
        input->stop();
}

void Recorder::streamStopped(const QString& reason)
{
    queue_.post([this, reason] { fail(reason); });
}

Task<void> Recorder::pause(bool paused)
{
    co_await onQueue(queue_, [this, paused] {
        if (paused) {
            if (!pausedAt_)
                pausedAt_ = hostTime();
        } else if (pausedAt_) {
            pausedTotal_ += hostTime() - *pausedAt_;
            pausedAt_.reset();
            lastResumeHost_ = hostTime();
        }
    });
}

double Recorder::recordedSeconds(double now) const
{
    return std::max(0.0, std::min(pausedAt_.value_or(now), now) - origin_ - pausedTotal_);
}

Task<double> Recorder::elapsed()
{
    co_return co_await onQueue(queue_, [this] { return recordedSeconds(hostTime()); });
}

Task<QImage> Recorder::guideScreenshot()
{
    co_return co_await onQueue(queue_, [this] {
        if (latestGuideFrame_.isNull())
            throw KelvError(QStringLiteral("Waiting for a video frame. Try Add step after recording starts."));
        // A deep copy: the frame's buffer goes back to the screen stream's ring.
        QImage image = latestGuideFrame_.convertToFormat(QImage::Format_RGB32);
        if (image.isNull() || image.constBits() == latestGuideFrame_.constBits())
            image = latestGuideFrame_.copy();
        if (image.isNull())
            throw KelvError(QStringLiteral("Could not create a guide screenshot from the recording."));
        return image;
    });
}

Task<std::optional<QList<RecordedClick>>> Recorder::recordedClicks()
{
    co_return co_await onQueue(queue_, [this]() -> std::optional<QList<RecordedClick>> {
        if (!clickTrackingAvailable_)
            return std::nullopt;
        return clicks_;
    });
}

Task<Recorder::Result> Recorder::stop()
{
    // The recording ends the moment the stop is asked for, not when the queue gets to it: a
    // busy queue is behind by the samples waiting in it, and those grabbed meanwhile would
    // make the recording longer than it ran. What the sources grabbed before it is written.
    const double asked = hostTime();
    const double end = co_await onQueue(queue_, [this, asked] {
        endAt_ = std::min(pausedAt_.value_or(asked), asked);
        return *endAt_;
    });
    if (clickMonitor_) {
        clickMonitor_->stop();
        clickMonitor_.reset();
    }
    if (stream_) {
        ScreenStream* stream = stream_.get();
        co_await onWorker([stream] { stream->stop(); });
    }
    struct Taken {
        double duration = 0;
        std::optional<QString> failure;
    };
    // Sound devices hand over their sound late: what they still hold up to the stop is
    // waited for before they close.
    const std::function<bool()> handedOver = [this, end] { return failure_.has_value() || soundReached(end); };
    Task<void> drained = waitForSound(handedOver);
    co_await drained;
    const Taken taken = co_await onQueue(queue_, [this, end] {
        accepting_ = false;
        stopDevices();
        return Taken{recordedSeconds(end), failure_};
    });
    std::optional<QString> warning = taken.failure;

    Result result;
    result.duration = taken.duration;
    QStringList dropped;
    for (auto& [key, writer] : writers_) {
        try {
            if (co_await writer->finish(origin_ + taken.duration)) {
                result.files.insert(key, *trackFile(key));
                if (auto note = writer->dropWarning())
                    dropped.append(*note);
                if (auto note = writer->soundGapWarning())
                    dropped.append(*note);
            }
        } catch (const KelvError& e) {
            warning = e.message();
        }
    }
    stream_.reset();
    co_await onQueue(queue_, [this] { inputs_.clear(); });

    if (warning)
        result.warnings.append(*warning);
    result.warnings.append(dropped);
    if (!(co_await recordedClicks()))
        result.warnings.append(
            QStringLiteral("Mouse click data could not be recorded. The video and audio are still available."));
    QStringList missing;
    for (const auto& [key, writer] : writers_) {
        if (!result.files.contains(key))
            missing.append(key);
    }
    std::sort(missing.begin(), missing.end());
    if (!missing.isEmpty())
        result.warnings.append(QStringLiteral("No usable samples were received from: ")
                               + missing.join(QStringLiteral(", ")) + QLatin1Char('.'));
    if (!result.files.contains(screenKey)) {
        // Frames came but their file could not be finished (a full disk): say why.
        const auto screen = writers_.find(screenKey);
        if (warning && screen != writers_.end() && screen->second->frames() > 0)
            throw KelvError(*warning);
        throw KelvError(
            QStringLiteral("No screen frames were captured. Please check screen recording permission and try again."));
    }
    co_return result;
}
