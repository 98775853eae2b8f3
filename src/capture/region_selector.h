#pragma once

#include "capture/capture_region.h"
#include "platform/task.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CaptureOverlay;
class CaptureService;
class QScreen;
struct ShareableContent;

// Lets the user drag a rectangle on any screen. Covers every screen with an overlay, and the
// first screen to report ends the selection on all of them.
class RegionSelector : public QObject {
    Q_OBJECT
public:
    // What the selector asks of the capture service.
    struct Services {
        // A still of the screen, taken before the overlays open and drawn under them where
        // nothing composites see-through windows. A null image leaves the overlay see-through.
        std::function<QImage(QScreen*)> still;
        // The display identifier of a screen, when it has one.
        std::function<std::optional<std::uint32_t>(QScreen*)> displayNumber;
        // The identifier of the main display, for screens without one.
        std::function<std::uint32_t()> mainDisplayID;
    };

    // Stills and display numbers from the capture service, for the displays of `content`.
    static Services servicesFor(const CaptureService& capture, const ShareableContent& content);

    explicit RegionSelector(Services services, QObject* parent = nullptr);
    ~RegionSelector() override;

    // The region the user drags, keeping width / height at `ratio` when one is given, or
    // nothing when the user presses Escape. One selection at a time: a call while another
    // runs returns nothing at once. An error taking a still fails the call with no overlay
    // opened.
    Task<std::optional<CaptureRegion>> select(std::optional<double> ratio = std::nullopt);

    bool isSelecting() const { return bool(continuation_); }
    // The overlays of the running selection, one per screen.
    const QList<CaptureOverlay*>& windows() const { return windows_; }

    // The region for a rectangle selected on a screen, in that screen's points.
    static CaptureRegion regionFor(const QRectF& selection, std::optional<std::uint32_t> displayNumber,
                                   std::uint32_t mainDisplayID, double scale);

private:
    struct Pending;
    class Completion;

    void open(std::optional<double> ratio);
    void finish(std::optional<CaptureRegion> result);

    Services services_;
    QList<CaptureOverlay*> windows_;
    std::shared_ptr<Pending> continuation_;
};
