// The screenshot and scrolling-screenshot flows of the application model.
#include "app/app_model.h"

#include "app/scrolling_screenshot.h"
#include "capture/scroll_stitcher.h"
#include "library/library.h"
#include "library/screenshot_clipboard.h"
#include "model/capture_format.h"
#include "model/capture_project.h"
#include "model/kelv_error.h"
#include "platform/awaitables.h"
#include "platform/defaults.h"

#include <QBuffer>
#include <QDateTime>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString kClipboard = QStringLiteral("clipboard");
const QString kEditor = QStringLiteral("editor");
const QString kLibrary = QStringLiteral("library");

} // namespace

CaptureTargetRef AppModel::scrollingSource() const
{
    return scrolling_ ? scrolling_->source : nullptr;
}

QImage AppModel::scrollingImage() const
{
    return scrolling_ ? scrolling_->image.image() : QImage();
}

void AppModel::takeScreenshot(std::optional<QString> destination, bool repeatLast, bool scrolling)
{
    if (busy_ || recording_ || scrollCount_ != 0)
        return;
    const QString target = destination ? *destination : settingOr(QStringLiteral("destination"), kEditor);
    if (target == kLibrary && !library().ensureCaptureFolder()) {
        setError(library().problem().value_or(QString()));
        return;
    }
    setBusy(true);
    setError({});
    flow_ = captureScreenshot(target, repeatLast, scrolling);
}

Task<CaptureTargetRef> AppModel::resolveCaptureSource(bool repeatLast)
{
    if (showSettings_ || showHelp_ || showRecovery_) {
        setShowSettings(false);
        setShowHelp(false);
        setShowRecovery(false);
        co_await sleepFor(250ms);
    }
    const ShareableContent content = co_await services_.capture->shareableContent();
    const QString target = settingOr(QStringLiteral("captureTarget"), QStringLiteral("region"));

    if (target == QStringLiteral("window")) {
        if (!selectedWindowID_)
            throw KelvError(QStringLiteral("Choose a window in the capture panel first."));
        const std::uint32_t windowID = *selectedWindowID_;
        hideOwnWindows();
        co_await sleepFor(220ms);
        co_return co_await services_.capture->makeSource(content, std::nullopt, windowID);
    }

    hideOwnWindows();
    co_await sleepFor(220ms);
    if (target == QStringLiteral("display"))
        co_return co_await services_.capture->makeSource(content, std::nullopt, std::nullopt);
    if (repeatLast && lastRegion_)
        co_return co_await services_.capture->makeSource(content, lastRegion_, std::nullopt);

    const std::optional<CaptureFormat> format = CaptureFormat::fromRawValue(defaults_.string(QStringLiteral("captureFormat")));
    selectingRegion_ = true;
    std::optional<CaptureRegion> region;
    try {
        region = co_await services_.capture->selectRegion(format.value_or(CaptureFormat::free).aspectRatio());
    } catch (const TaskCancelled&) {
        throw; // the model is gone
    } catch (...) {
        selectingRegion_ = false;
        throw;
    }
    selectingRegion_ = false;
    if (!region) {
        restoreHiddenWindows();
        co_return nullptr;
    }
    // Remembered before the source is built, so "Capture last region" finds it even if that fails.
    lastRegion_ = region;
    co_await sleepFor(180ms);
    co_return co_await services_.capture->makeSource(content, region, std::nullopt);
}

void AppModel::finishCaptureFailed(std::exception_ptr error)
{
    present(error);
    setBusy(false);
    restoreHiddenWindows();
}

Task<void> AppModel::captureScreenshot(QString destination, bool repeatLast, bool scrolling)
{
    CaptureTargetRef source;
    QImage image;
    std::exception_ptr failure;
    try {
        source = co_await resolveCaptureSource(repeatLast);
        if (source)
            image = co_await services_.capture->screenshot(*source);
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        finishCaptureFailed(failure);
        co_return;
    }
    if (!source) {
        setBusy(false);
        restoreHiddenWindows();
        co_return;
    }

    if (scrolling) {
        scrolling_ = std::make_unique<ScrollingScreenshot>(
            ScrollingScreenshot{source, ScrollStitcher::StitchedImage(image), image});
        setScrollCount(1);
        setNotice(QStringLiteral("Scroll the captured area, then choose Add scroll frame. "
                                 "Keep some overlap with the previous frame."));
        showMainWindow();
    } else {
        try {
            routeScreenshot(image, destination);
        } catch (const std::exception& e) {
            present(e);
        }
    }
    setBusy(false);
    restoreHiddenWindows();
}

void AppModel::routeScreenshot(const QImage& image, const QString& destination)
{
    if (destination == kClipboard) {
        showClipboardPreview(image);
        setClipboardPreviewWasCopied(false);
        ScreenshotClipboard::copy(image);
        setClipboardPreviewWasCopied(true);
        setNotice(QStringLiteral("Screenshot copied to clipboard"));
    } else if (destination == kEditor) {
        openScreenshotInEditor(image);
    } else {
        saveScreenshotToLibrary(image);
    }
}

void AppModel::openScreenshotInEditor(const QImage& image)
{
    showClipboardPreview(image);
    setClipboardPreviewWasCopied(false);
    setEditingClipboardPreview(true);
    setNotice(QStringLiteral("Screenshot ready to edit. Save when you are ready."));
    showMainWindow();
}

void AppModel::saveScreenshotToLibrary(const QImage& image)
{
    setEditingClipboardPreview(false);
    const QDateTime now = QDateTime::currentDateTime();
    const QString name = Library::screenshotName(now);
    const CaptureProject project(name, QStringLiteral("image"), image.width(), image.height());
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw KelvError(QStringLiteral("The screenshot could not be encoded."));
    const CaptureProject stored = library().addScreenshot(png, library().newScreenshotURL(name), project);
    setSelection(stored.id);
}

void AppModel::addScrollFrame()
{
    if (busy_ || !scrolling_)
        return;
    setBusy(true);
    flow_ = captureScrollFrame();
}

Task<void> AppModel::captureScrollFrame()
{
    const CaptureTargetRef source = scrolling_->source;
    QImage frame;
    std::exception_ptr failure;
    try {
        frame = co_await services_.capture->screenshot(*source);
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // The scrolling screenshot reports its own failures: no settings pane, no window raised.
    if (failure) {
        attempt([&] { std::rethrow_exception(failure); });
        setBusy(false);
        co_return;
    }
    if (scrolling_ && scrolling_->source == source) {
        attempt([&] {
            scrolling_->image = ScrollStitcher::stitch(scrolling_->image, scrolling_->lastFrame, frame);
            scrolling_->lastFrame = frame;
            setScrollCount(scrollCount_ + 1);
            setNotice(QString::number(scrollCount_) +
                      QStringLiteral(" frames stitched. Scroll down and add another, or finish."));
        });
    }
    setBusy(false);
}

void AppModel::finishScrollingScreenshot()
{
    if (busy_ || !scrolling_)
        return;
    // The setting at this moment decides, not the destination the screenshot began with.
    const QString destination = settingOr(QStringLiteral("destination"), kEditor);
    if (!attempt([&] { routeScreenshot(scrolling_->image.image(), destination); }))
        return;
    scrolling_.reset();
    setScrollCount(0);
    if (destination == kClipboard)
        setNotice(QStringLiteral("Scrolling screenshot copied"));
    else if (destination == kEditor)
        setNotice(QStringLiteral("Scrolling screenshot ready to edit"));
    else
        setNotice(QStringLiteral("Scrolling screenshot saved"));
    showMainWindow();
}
