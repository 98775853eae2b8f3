#include "app/screenshot_flow.h"

#include "app/app_model.h"
#include "capture/capture_service.h"
#include "capture/region_selector.h"
#include "capture/scroll_stitcher.h"
#include "library/library.h"
#include "library/screenshot_clipboard.h"
#include "library/screenshot_png.h"
#include "model/capture_format.h"
#include "model/capture_project.h"
#include "model/capture_target_kind.h"
#include "model/kelv_error.h"
#include "platform/awaitables.h"
#include "platform/defaults.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

// A scrolling screenshot while it runs: where it captures, what is stitched so far and the
// frame the next one is matched against. All three exist together or not at all.
struct ScreenshotFlow::Scrolling {
    std::shared_ptr<const CaptureSource> source;
    ScrollStitcher::StitchedImage image;
    QImage lastFrame;
};

namespace {

// A screenshot's file once its bytes are on disk.
struct Written {
    QString file;
    QSize size;
};

// The destination a trigger without one uses.
QString destinationSetting(const Defaults& defaults)
{
    const QString key = QStringLiteral("destination");
    const QString value = defaults.string(key);
    return defaults.contains(key) || !value.isEmpty() ? value : CaptureDestination(CaptureDestination::editor).rawValue();
}

} // namespace

ScreenshotFlow::ScreenshotFlow(AppModel& model, CaptureService& capture) : model_(model), capture_(capture) {}

ScreenshotFlow::~ScreenshotFlow()
{
    // A capture still waiting must not resume into a model that is gone.
    flow_.cancel();
}

const CaptureSource* ScreenshotFlow::scrollingSource() const
{
    return scrolling_ ? scrolling_->source.get() : nullptr;
}

QImage ScreenshotFlow::scrollingImage() const
{
    return scrolling_ ? scrolling_->image.image() : QImage();
}

void ScreenshotFlow::take(std::optional<QString> destination, bool repeatLast, bool scrolling)
{
    if (model_.busy() || model_.recording() || model_.scrollCount() != 0)
        return;
    const QString name = destination ? *destination : destinationSetting(model_.defaults());
    Library& library = model_.library();
    if (CaptureDestination::asksForCaptureFolder(name) && !library.ensureCaptureFolder()) {
        model_.setError(library.problem().value_or(QString()));
        return;
    }
    model_.setBusy(true);
    model_.setError({});
    destination_ = CaptureDestination::forName(name);
    flow_ = capture(*destination_, repeatLast, scrolling);
}

Task<std::optional<CaptureSource>> ScreenshotFlow::resolveSource(bool repeatLast)
{
    if (model_.showSettings() || model_.showHelp() || model_.showRecovery()) {
        model_.setShowSettings(false);
        model_.setShowHelp(false);
        model_.setShowRecovery(false);
        co_await sleepFor(CaptureWaits::sheetsClosed);
    }
    const Defaults& defaults = model_.defaults();
    const ShareableContent content = capture_.shareableContent();
    const CaptureTargetKind target = CaptureTargetKind::fromRawValue(defaults.string(QStringLiteral("captureTarget")))
                                         .value_or(CaptureTargetKind::region);

    if (target == CaptureTargetKind::window) {
        if (!model_.selectedWindowID())
            throw KelvError(QStringLiteral("Choose a window in the capture panel first."));
        const std::uint32_t windowID = *model_.selectedWindowID();
        ownWindows_.hide(defaults);
        co_await sleepFor(hiddenWait());
        co_return capture_.makeSource(content, std::nullopt, windowID);
    }

    ownWindows_.hide(defaults);
    co_await sleepFor(hiddenWait());
    if (target == CaptureTargetKind::display)
        co_return capture_.makeSource(content, std::nullopt, std::nullopt);
    if (repeatLast && lastRegion_)
        co_return capture_.makeSource(content, lastRegion_, std::nullopt);

    const std::optional<CaptureFormat> format =
        CaptureFormat::fromRawValue(defaults.string(QStringLiteral("captureFormat")));
    RegionSelector selector(RegionSelector::servicesFor(capture_, content));
    selectingRegion_ = true;
    Caught<std::optional<CaptureRegion>> chosen =
        co_await caught(selector.select(format.value_or(CaptureFormat::free).aspectRatio()));
    selectingRegion_ = false;
    const std::optional<CaptureRegion> region = chosen.take();
    if (!region) {
        ownWindows_.restore();
        co_return std::nullopt;
    }
    // Remembered before the source is built, so "Capture last region" finds it even if that fails.
    lastRegion_ = region;
    co_await sleepFor(CaptureWaits::regionChosen);
    co_return capture_.makeSource(content, region, std::nullopt);
}

Task<std::optional<ScreenshotFlow::Shot>> ScreenshotFlow::shoot(bool repeatLast)
{
    std::optional<CaptureSource> source = co_await resolveSource(repeatLast);
    if (!source)
        co_return std::nullopt;
    auto shared = std::make_shared<const CaptureSource>(std::move(*source));
    QImage image = co_await capture_.screenshot(*shared);
    co_return Shot{std::move(shared), std::move(image)};
}

std::chrono::milliseconds ScreenshotFlow::hiddenWait()
{
    const std::optional<std::chrono::steady_clock::time_point> since = std::exchange(quietSince_, std::nullopt);
    if (!since || !ownWindows_.hidden().isEmpty())
        return CaptureWaits::windowsHidden;
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *since);
    return std::clamp(CaptureWaits::windowsHidden - passed, std::chrono::milliseconds(0), CaptureWaits::windowsHidden);
}

void ScreenshotFlow::finish()
{
    model_.setBusy(false);
    ownWindows_.restore();
}

Task<void> ScreenshotFlow::capture(CaptureDestination destination, bool repeatLast, bool scrolling)
{
    Caught<std::optional<Shot>> shot = co_await caught(shoot(repeatLast));
    if (!shot) {
        model_.present(shot.failure);
        finish();
        co_return;
    }
    if (!*shot.value) { // the selection was cancelled
        finish();
        co_return;
    }

    const QImage& image = (*shot.value)->image;
    if (scrolling) {
        scrolling_ =
            std::make_unique<Scrolling>(Scrolling{(*shot.value)->source, ScrollStitcher::StitchedImage(image), image});
        model_.setScrollCount(1);
        model_.setNotice(QStringLiteral("Scroll the captured area, then choose Add scroll frame. "
                                        "Keep some overlap with the previous frame."));
        model_.showMainWindow();
    } else {
        const Caught<void> routed = co_await caught(route(image, destination));
        if (!routed)
            model_.present(routed.failure);
    }
    finish();
}

Task<void> ScreenshotFlow::route(const QImage& image, CaptureDestination destination)
{
    if (destination == CaptureDestination::library) {
        co_await saveToLibrary(image);
    } else if (destination == CaptureDestination::editor) {
        openInEditor(image);
    } else {
        model_.showClipboardPreview(image);
        model_.setClipboardPreviewWasCopied(false);
        ScreenshotClipboard::copy(image);
        model_.setClipboardPreviewWasCopied(true);
        model_.setNotice(QStringLiteral("Screenshot copied to clipboard"));
    }
}

void ScreenshotFlow::openInEditor(const QImage& image)
{
    model_.showClipboardPreview(image);
    model_.setClipboardPreviewWasCopied(false);
    model_.setEditingClipboardPreview(true);
    model_.setNotice(QStringLiteral("Screenshot ready to edit. Save when you are ready."));
    model_.showMainWindow();
}

Task<void> ScreenshotFlow::saveToLibrary(const QImage& image)
{
    const QImage picture = image; // the caller's image may go while this waits
    model_.setEditingClipboardPreview(false);
    const QString name = Library::screenshotName(QDateTime::currentDateTime());
    const CaptureProject project(name, QStringLiteral("image"), image.width(), image.height());
    // Encoding and checking a whole screen takes long enough to freeze the window.
    // Only trivial values in the awaited expression: GCC 12 may destroy its temporaries twice.
    // So do probing the folder and writing the file on a slow disk.
    Library& library = model_.library();
    if (!library.locationChosen())
        throw KelvError(QStringLiteral("Choose your capture folder before saving."));
    const QString root = library.root();
    const Written written = co_await onWorker([&picture, &root, &name] {
        const ScreenshotPng png = ScreenshotPng::encode(picture);
        Written result{Library::newScreenshotURL(root, name), png.size};
        Library::writeScreenshot(png.bytes, result.file);
        return result;
    });
    const CaptureProject stored = library.addWrittenScreenshot(written.file, written.size, project);
    model_.setSelection(stored.id);
}

void ScreenshotFlow::addScrollFrame()
{
    if (model_.busy() || !scrolling_)
        return;
    model_.setBusy(true);
    flow_ = captureScrollFrame();
}

Task<void> ScreenshotFlow::captureScrollFrame()
{
    const std::shared_ptr<const CaptureSource> source = scrolling_->source;
    Caught<QImage> frame = co_await caught(capture_.screenshot(*source));
    // The scrolling screenshot reports its own failures: no settings pane, no window raised.
    if (!frame) {
        model_.attempt([&] { std::rethrow_exception(frame.failure); });
        model_.setBusy(false);
        co_return;
    }
    if (scrolling_ && scrolling_->source == source) {
        model_.attempt([&] {
            scrolling_->image = ScrollStitcher::stitch(scrolling_->image, scrolling_->lastFrame, *frame.value);
            scrolling_->lastFrame = *frame.value;
            model_.setScrollCount(model_.scrollCount() + 1);
            model_.setNotice(QString::number(model_.scrollCount())
                             + QStringLiteral(" frames stitched. Scroll down and add another, or finish."));
        });
    }
    model_.setBusy(false);
}

void ScreenshotFlow::finishScrolling(std::optional<CaptureDestination> destination)
{
    if (model_.busy() || !scrolling_)
        return;
    // The setting at this moment decides, not the destination the screenshot began with.
    model_.setBusy(true);
    flow_ = routeScrolling(destination.value_or(CaptureDestination::forName(destinationSetting(model_.defaults()))));
}

Task<void> ScreenshotFlow::routeScrolling(CaptureDestination destination)
{
    const QImage page = scrolling_->image.image();
    const Caught<void> routed = co_await caught(route(page, destination));
    model_.setBusy(false);
    if (!routed) {
        model_.attempt([&] { std::rethrow_exception(routed.failure); });
        co_return;
    }
    scrolling_.reset();
    model_.setScrollCount(0);
    switch (destination) {
    case CaptureDestination::clipboard:
        model_.setNotice(QStringLiteral("Scrolling screenshot copied"));
        break;
    case CaptureDestination::editor:
        model_.setNotice(QStringLiteral("Scrolling screenshot ready to edit"));
        break;
    case CaptureDestination::library:
        model_.setNotice(QStringLiteral("Scrolling screenshot saved"));
        break;
    }
    model_.showMainWindow();
}
