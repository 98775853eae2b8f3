#include "capture/recording_overlay.h"

#include "capture/recording_overlay_panels.h"
#include "model/capture_geometry.h"

#include <cmath>
#include <utility>

namespace {

const QString offscreenMessage = QStringLiteral("Bring the selected window back onscreen.");
const QString resizedMessage = QStringLiteral("Window resized. Restore its size to resume, or stop and reframe.");
const QString disconnectedMessage = QStringLiteral("The capture display is disconnected.");

constexpr double controlsGap = 12;
constexpr double framingInset = 8;

double area(const QRectF& r)
{
    return r.isEmpty() ? 0 : r.width() * r.height();
}

} // namespace

RecordingOverlay::RecordingOverlay(CaptureSource source, RecordingModel* model, CaptureFormat format,
                                   Environment environment, QObject* parent)
    : QObject(parent), format_(format), source_(std::move(source)), model_(model), env_(std::move(environment))
{
    monitor_.setInterval(followInterval);
    connect(&monitor_, &QTimer::timeout, this, &RecordingOverlay::update);
}

RecordingOverlay::~RecordingOverlay()
{
    close();
}

Completion<std::optional<CaptureSource>> RecordingOverlay::prepare()
{
    Completion<std::optional<CaptureSource>> result;
    continuation_ = result;
    if (!model_)
        return result;
    if (env_.makePanels)
        panels_ = env_.makePanels(*this);
    update();
    if (panels_)
        panels_->raiseControls();
    monitor_.start();
    return result;
}

void RecordingOverlay::close()
{
    monitor_.stop();
    if (auto panels = std::exchange(panels_, nullptr))
        panels->close();
}

std::optional<OverlayScreen> RecordingOverlay::captureScreen() const
{
    if (!env_.screens)
        return std::nullopt;
    for (const OverlayScreen& s : env_.screens())
        if (s.displayID == source_.region.displayID)
            return s;
    return std::nullopt;
}

QRectF RecordingOverlay::dragBounds() const
{
    QSizeF size = source_.region.rect.size();
    if (source_.windowFrame)
        size = source_.windowFrame->size();
    else if (const auto screen = captureScreen())
        size = screen->frame.size();
    return {QPointF(), size};
}

QRectF RecordingOverlay::cropRect() const
{
    const QSizeF windowSize = source_.windowFrame ? source_.windowFrame->size() : source_.region.rect.size();
    const QRectF bounds(QPointF(), windowSize);
    if (!fitWindow_ && exactWindowFrame_)
        return exactWindowFrame_->intersected(bounds);
    const std::optional<double> aspect = fitWindow_ ? std::nullopt : format_.aspectRatio();
    return CaptureGeometry::framingRect(bounds, aspect, center_, fitWindow_ ? 1.0 : fraction_);
}

QRectF RecordingOverlay::currentRect() const
{
    return source_.isWindow() ? cropRect() : source_.region.rect;
}

QSize RecordingOverlay::pixelSize() const
{
    const QRectF r = currentRect();
    return {int(std::trunc(r.width() * source_.region.scale)), int(std::trunc(r.height() * source_.region.scale))};
}

QString RecordingOverlay::pixelSizeLabel() const
{
    const QSize s = pixelSize();
    return QStringLiteral("%1 × %2").arg(s.width()).arg(s.height());
}

void RecordingOverlay::setFormat(CaptureFormat format)
{
    exactWindowFrame_.reset();
    format_ = format;
    emit changed();
    update();
}

void RecordingOverlay::setFitWindow(bool value)
{
    fitWindow_ = value;
    emit changed();
    update();
}

void RecordingOverlay::setFraction(double value)
{
    exactWindowFrame_.reset();
    fraction_ = std::isfinite(value) ? std::clamp(value, 0.1, 1.0) : 0.1;
    emit changed();
    update();
}

void RecordingOverlay::setFrameRect(const QRectF& rect)
{
    if (!preparing_)
        return;
    if (!source_.isWindow()) {
        source_.region.rect = rect;
        source_.size = rect.size() * source_.region.scale;
        emit changed();
    } else if (!exactWindowFrame_) {
        const QRectF bounds = dragBounds();
        const QRectF largest = CaptureGeometry::framingRect(bounds, format_.aspectRatio(), {0.5, 0.5}, 1);
        if (largest.width() > 0)
            fraction_ = std::clamp(rect.width() / largest.width(), 0.1, 1.0);
        if (bounds.width() > 0 && bounds.height() > 0)
            center_ = {rect.center().x() / bounds.width(), rect.center().y() / bounds.height()};
        emit changed();
    } else {
        exactWindowFrame_ = rect;
        emit changed();
    }
    update();
}

bool RecordingOverlay::applyPixelSize(double width, double height)
{
    if (!preparing_)
        return false;
    const std::optional<QRectF> placed =
        CaptureGeometry::centeredRegion(QSizeF(width, height), source_.region.scale, currentRect(), dragBounds());
    if (!placed)
        return false;
    format_ = CaptureFormat::free;
    fitWindow_ = false;
    if (!source_.isWindow()) {
        source_.region.rect = *placed;
        source_.size = QSizeF(width, height);
        source_.outputFormat = CaptureFormat::free;
    } else {
        exactWindowFrame_ = *placed;
    }
    emit changed();
    update();
    return true;
}

void RecordingOverlay::confirm()
{
    update();
    if (sourceUnavailable_ || !preparing_)
        return;
    if (source_.isWindow() && source_.windowFrame) {
        const QRectF w = *source_.windowFrame;
        source_.size = w.size() * source_.region.scale;
        source_.windowCrop =
            fitWindow_ ? std::nullopt
                       : std::optional(CaptureGeometry::normalizedRect(cropRect(), QRectF(QPointF(), w.size())));
        source_.outputFormat = format_;
        originalWindowSize_ = w.size();
    }
    preparing_ = false;
    emit changed();
    update();
    settleControls();
    if (auto pending = std::exchange(continuation_, std::nullopt))
        pending->resolve(source_);
}

void RecordingOverlay::cancel()
{
    auto pending = std::exchange(continuation_, std::nullopt);
    close();
    if (pending)
        pending->resolve(std::nullopt);
    if (model_)
        model_->cancelRecordingSetup();
}

void RecordingOverlay::pauseIfRecording()
{
    if (model_ && model_->recording() && !model_->paused() && !model_->busy())
        model_->togglePause();
}

void RecordingOverlay::becomeUnavailable(const QString& message)
{
    const bool was = sourceUnavailable_ && message_ == message;
    sourceUnavailable_ = true;
    message_ = message;
    sourceScreenRect_.reset();
    if (panels_)
        panels_->hideBoundary();
    if (!was)
        emit changed();
    pauseIfRecording();
}

void RecordingOverlay::update()
{
    bool controlsGrew = false;
    if (panels_) {
        const QSizeF fitting = panels_->controlsFittingSize();
        const QRectF frame = panels_->controlsFrame();
        if (fitting.width() > 100 && fitting.height() > 40 && std::abs(fitting.height() - frame.height()) > 1) {
            panels_->setControlsFrame(QRectF(frame.topLeft(), fitting));
            controlsGrew = fitting.height() > frame.height();
        }
    }

    QRectF sourceRect;
    if (source_.isWindow()) {
        const std::optional<QRectF> found =
            env_.windowFrame && source_.windowID ? env_.windowFrame(*source_.windowID) : std::nullopt;
        if (!found)
            return becomeUnavailable(offscreenMessage);
        const bool sizeKept = !originalWindowSize_
                              || (std::abs(found->width() - originalWindowSize_->width()) <= 1
                                  && std::abs(found->height() - originalWindowSize_->height()) <= 1);
        if (!preparing_ && !sizeKept)
            return becomeUnavailable(resizedMessage);
        source_.windowFrame = *found;
        sourceRect = *found;
    } else {
        const std::optional<OverlayScreen> screen = captureScreen();
        if (!screen) {
            sourceUnavailable_ = true;
            if (message_ != disconnectedMessage) {
                message_ = disconnectedMessage;
                emit changed();
            }
            sourceScreenRect_.reset();
            pauseIfRecording();
            return;
        }
        sourceRect = source_.region.rect.translated(screen->frame.topLeft());
    }
    if (sourceUnavailable_ || !message_.isEmpty()) {
        sourceUnavailable_ = false;
        message_.clear();
        emit changed();
    }

    // While recording a window, the ring follows the crop, which is what ends up in the video.
    QRectF recorded = sourceRect;
    if (source_.isWindow() && !fitWindow_)
        recorded = cropRect().translated(sourceRect.topLeft());
    sourceScreenRect_ = recorded;

    QRectF boundary;
    if (preparing_) {
        if (!source_.isWindow())
            boundary = captureScreen()->frame;
        else
            boundary = sourceRect.adjusted(framingInset, framingInset, -framingInset, -framingInset);
    } else {
        boundary = recorded.adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth);
    }
    boundaryFrame_ = boundary;
    if (panels_) {
        const bool acceptsMouse = preparing_ && !(source_.isWindow() && fitWindow_);
        panels_->showBoundary(boundary, acceptsMouse);
        // Hidden once the countdown is over: until then they offer Cancel, and after it the
        // start ("Preparing…") must not be in the first frames.
        const bool started = model_ && (model_->recording() || (!preparing_ && model_->countdown() == 0));
        panels_->setControlsHidden(controlsHidden_ && started && !controlsCalled(started));
        panels_->raiseControls();
    }
    if (!didMoveControls_)
        placeControls();
    else if (controlsGrew && !preparing_)
        settleControls(); // a row that appears while recording may reach into the video
}

bool RecordingOverlay::controlsComeFromCorner() const
{
    return !env_.trayAvailable && !env_.demoMode && (controlsHidden_ || (preparing_ && !controlsOutside_));
}

// Without a tray, hidden controls come back while the pointer rests in the capture screen's
// bottom-right corner, placed in that corner, and leave again once the pointer leaves them.
// They are in the video while shown.
bool RecordingOverlay::controlsCalled(bool started)
{
    if (!started || !controlsComeFromCorner() || !env_.pointer || !panels_) {
        controlsCalled_ = false;
        return false;
    }
    const std::optional<OverlayScreen> screen = captureScreen();
    if (!screen)
        return controlsCalled_;
    const QPointF at = env_.pointer();
    const QRectF f = screen->frame;
    const QRectF corner(f.right() - cornerSize, f.bottom() - cornerSize, cornerSize, cornerSize);
    if (corner.contains(at)) {
        if (!controlsCalled_) {
            const QRectF v = screen->visibleFrame.adjusted(controlsGap, controlsGap, -controlsGap, -controlsGap);
            const QSizeF size = panels_->controlsFrame().size();
            panels_->setControlsFrame(QRectF(QPointF(v.right() - size.width(), v.bottom() - size.height()), size));
        }
        controlsCalled_ = true;
    } else if (controlsCalled_) {
        const QRectF around = panels_->controlsFrame().adjusted(-2 * controlsGap, -2 * controlsGap, f.width(), f.height());
        controlsCalled_ = around.contains(at);
    }
    return controlsCalled_;
}

// Below the source, else above, right or left of it on the screen it mostly covers, else
// on another screen; kept inside the visible frame shrunk by 12 points.
std::optional<QRectF> RecordingOverlay::controlsPlacement(QSizeF size) const
{
    if (!sourceScreenRect_ || !env_.screens)
        return std::nullopt;
    const QRectF source = *sourceScreenRect_;
    const QRectF avoid = source.adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth);
    const QList<OverlayScreen> screens = env_.screens();
    if (screens.isEmpty())
        return std::nullopt;
    const OverlayScreen* best = &screens.first();
    for (const OverlayScreen& s : screens)
        if (area(s.frame.intersected(source)) > area(best->frame.intersected(source)))
            best = &s;
    const auto inside = [size](const QRectF& v, QPointF at) {
        return QRectF(QPointF(std::clamp(at.x(), v.left(), v.right() - size.width()),
                              std::clamp(at.y(), v.top(), std::max(v.top(), v.bottom() - size.height()))),
                      size);
    };
    const QRectF v = best->visibleFrame.adjusted(controlsGap, controlsGap, -controlsGap, -controlsGap);
    const double midX = source.center().x() - size.width() / 2;
    const double midY = source.center().y() - size.height() / 2;
    if (env_.demoMode)
        return inside(v, {midX, avoid.bottom() + controlsGap});
    const QPointF candidates[] = {
        {midX, avoid.bottom() + controlsGap},
        {midX, avoid.top() - controlsGap - size.height()},
        {avoid.right() + controlsGap, midY},
        {avoid.left() - controlsGap - size.width(), midY},
    };
    for (QPointF at : candidates) {
        const QRectF placed = inside(v, at);
        if (!placed.intersects(avoid))
            return placed;
    }
    for (const OverlayScreen& s : screens) {
        if (s.frame.intersects(source))
            continue;
        const QRectF other = s.visibleFrame.adjusted(controlsGap, controlsGap, -controlsGap, -controlsGap);
        return inside(other, QPointF(other.center().x() - size.width() / 2, other.bottom() - size.height()));
    }
    // Nowhere outside: centred under the source as far as the screen allows.
    return inside(v, candidates[0]);
}

void RecordingOverlay::placeControls()
{
    if (!panels_)
        return;
    const QRectF frame = panels_->controlsFrame();
    const std::optional<QRectF> placed = controlsPlacement(frame.size());
    if (!placed)
        return;
    panels_->setControlsFrame(*placed);
    didMoveControls_ = true;
    const QRectF avoid = sourceScreenRect_->adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth);
    controlsOutside_ = !placed->intersects(avoid);
}

// At Record the frame may have been dragged under the controls, and while recording a new
// row may make them reach into it: they move out of it once more, and hide for the
// recording when nothing outside it can hold them.
void RecordingOverlay::settleControls()
{
    if (!panels_ || !sourceScreenRect_)
        return;
    const QRectF avoid = sourceScreenRect_->adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth);
    if (env_.demoMode) {
        controlsOutside_ = !panels_->controlsFrame().intersects(avoid);
        emit changed();
        return;
    }
    if (panels_->controlsFrame().intersects(avoid)) {
        if (const std::optional<QRectF> placed = controlsPlacement(panels_->controlsFrame().size()))
            panels_->setControlsFrame(*placed);
    }
    controlsOutside_ = !panels_->controlsFrame().intersects(avoid);
    controlsHidden_ = !controlsOutside_;
    emit changed();
}
