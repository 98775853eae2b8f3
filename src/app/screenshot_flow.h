#pragma once

#include "capture/capture_region.h"
#include "capture/capture_source.h"
#include "capture/own_windows.h"
#include "model/capture_destination.h"
#include "platform/task.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppModel;
class CaptureService;

// The screenshot and scrolling-screenshot flows: close the sheets, hide Kelvoran's own
// windows, let the user choose a region, grab, and hand the picture to its destination.
// They run one at a time under the model's `busy` and report through the model.
class ScreenshotFlow {
public:
    ScreenshotFlow(AppModel& model, CaptureService& capture);
    ~ScreenshotFlow();

    // An absent destination means the `destination` setting. Ignored while busy, recording or
    // scrolling.
    void take(std::optional<QString> destination, bool repeatLast, bool scrolling);
    void addScrollFrame();
    // Routes the stitched page by the `destination` setting at this moment, or to the given
    // destination; a failure keeps the scrolling screenshot running.
    void finishScrolling(std::optional<CaptureDestination> destination = std::nullopt);

    // Fails with KelvError when the picture cannot be stored.
    // `image` must outlive the task.
    Task<void> route(const QImage& image, CaptureDestination destination);
    void openInEditor(const QImage& image);
    // Encodes on a worker thread, then stores the file and its record.
    Task<void> saveToLibrary(const QImage& image);

    // Nothing when no region was chosen yet.
    std::optional<CaptureRegion> lastRegion() const { return lastRegion_; }
    bool selectingRegion() const { return selectingRegion_; }
    // The running scrolling screenshot's source and page; null without one.
    const CaptureSource* scrollingSource() const;
    QImage scrollingImage() const;
    OwnWindows& ownWindows() { return ownWindows_; }
    // No window of Kelvoran's has been on screen since `time` (a start to take a screenshot):
    // the next capture that hides nothing lets that time count towards its wait for hidden
    // windows.
    void setQuietSince(std::chrono::steady_clock::time_point time) { quietSince_ = time; }
    // Where the screenshot last begun goes; nothing before the first.
    std::optional<CaptureDestination> destination() const { return destination_; }

    // Hides Kelvoran's windows and resolves the source the `captureTarget` setting names;
    // nothing when the user backed out of the region selection.
    Task<std::optional<CaptureSource>> resolveSource(bool repeatLast);

private:
    struct Scrolling;
    struct Shot {
        std::shared_ptr<const CaptureSource> source;
        QImage image;
    };

    Task<void> capture(CaptureDestination destination, bool repeatLast, bool scrolling);
    // Nothing when the user cancelled the region selection. Errors leave own windows hidden.
    Task<std::optional<Shot>> shoot(bool repeatLast);
    Task<void> captureScrollFrame();
    Task<void> routeScrolling(CaptureDestination destination);
    void finish();
    // What is left of the wait for hidden windows, just after hiding them.
    std::chrono::milliseconds hiddenWait();

    AppModel& model_;
    CaptureService& capture_;
    OwnWindows ownWindows_;
    bool selectingRegion_ = false;
    std::optional<CaptureRegion> lastRegion_;
    std::optional<std::chrono::steady_clock::time_point> quietSince_;
    std::optional<CaptureDestination> destination_;
    std::unique_ptr<Scrolling> scrolling_;
    // The running capture or scroll frame; `busy` keeps it to one at a time.
    Task<void> flow_;
};
