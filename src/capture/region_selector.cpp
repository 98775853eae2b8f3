#include "capture/region_selector.h"

#include "capture/capture_service.h"
#include "capture/quelno_demo_mode.h"
#include "capture/region_selector_overlay.h"
#include "capture/region_selector_view.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <coroutine>

// The suspended caller of a selection and what it will be handed.
struct RegionSelector::Pending {
    std::coroutine_handle<> waiter;
    std::optional<CaptureRegion> result;
    bool finished = false;
};

// Awaiting a selection: resumes when the selector finishes it.
class RegionSelector::Completion {
public:
    explicit Completion(std::shared_ptr<Pending> pending) : pending_(std::move(pending)) {}
    bool await_ready() const noexcept { return pending_->finished; }
    void await_suspend(std::coroutine_handle<> waiter) const { pending_->waiter = waiter; }
    std::optional<CaptureRegion> await_resume() const { return pending_->result; }

private:
    std::shared_ptr<Pending> pending_;
};

RegionSelector::Services RegionSelector::servicesFor(const CaptureService& capture, const ShareableContent& content)
{
    Services services;
    services.displayNumber = [displays = content.displays](QScreen* screen) -> std::optional<std::uint32_t> {
        for (const ShareableDisplay& display : displays) {
            if (display.name == screen->name())
                return display.displayID;
        }
        return std::nullopt;
    };
    services.mainDisplayID = [main = content.mainDisplayID] { return main; };
    // The screen as it is, drawn under the overlay where nothing composites see-through windows.
    services.still = [&capture, number = services.displayNumber](QScreen* screen) {
        const std::optional<std::uint32_t> display = number(screen);
        if (!display)
            return QImage();
        try {
            return capture.still(*display, screen->geometry().size() * screen->devicePixelRatio());
        } catch (const std::exception&) {
            return QImage();
        }
    };
    return services;
}

RegionSelector::RegionSelector(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

RegionSelector::~RegionSelector()
{
    // A selection still open ends as if cancelled, so its caller is not left waiting.
    if (continuation_)
        finish(std::nullopt);
}

Task<std::optional<CaptureRegion>> RegionSelector::select(std::optional<double> ratio)
{
    if (continuation_)
        co_return std::nullopt;
    // A still that cannot be taken fails the call before any overlay opens.
    open(ratio);
    if (windows_.isEmpty())
        co_return std::nullopt;
    auto pending = std::make_shared<Pending>();
    continuation_ = pending;
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    // Only the shared record is touched after this point: the selector may be gone by then.
    co_return co_await Completion(pending);
}

CaptureRegion RegionSelector::regionFor(const QRectF& selection, std::optional<std::uint32_t> displayNumber,
                                        std::uint32_t mainDisplayID, double scale)
{
    // Overlays and displays share a top-left origin, so the rectangle carries over as it is.
    return CaptureRegion{displayNumber.value_or(mainDisplayID), selection, scale};
}

void RegionSelector::open(std::optional<double> ratio)
{
    const std::uint32_t mainDisplay = services_.mainDisplayID ? services_.mainDisplayID() : 0;
    // Every still is taken before the first overlay covers a screen.
    QList<QPair<QScreen*, QImage>> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append({screen, services_.still ? services_.still(screen) : QImage()});

    for (const auto& [screen, still] : screens) {
        auto* overlay = new CaptureOverlay(screen, ratio, still);
        const std::optional<std::uint32_t> number =
            services_.displayNumber ? services_.displayNumber(screen) : std::nullopt;
        const double scale = screen->devicePixelRatio();
        overlay->view()->done = [self = QPointer<RegionSelector>(this), number, mainDisplay,
                                 scale](std::optional<QRectF> selection) {
            if (!self)
                return;
            if (!selection)
                self->finish(std::nullopt);
            else
                self->finish(regionFor(*selection, number, mainDisplay, scale));
        };
        windows_.append(overlay);
        overlay->winId(); // the native window, for the demonstration mode to mark
        QuelnoDemoMode::shared().apply(overlay->windowHandle());
        overlay->show();
        overlay->raise();
    }
}

void RegionSelector::finish(std::optional<CaptureRegion> result)
{
    if (!continuation_)
        return;
    // The report comes from inside one overlay's event handler: hide now, delete later. A
    // hidden overlay takes no more input, and any late report finds no selection running.
    for (CaptureOverlay* overlay : std::as_const(windows_)) {
        overlay->view()->releaseKeyboard();
        overlay->hide();
        overlay->deleteLater();
    }
    windows_.clear();
    QGuiApplication::restoreOverrideCursor();

    const std::shared_ptr<Pending> pending = std::exchange(continuation_, nullptr);
    pending->result = result;
    pending->finished = true;
    if (const std::coroutine_handle<> waiter = std::exchange(pending->waiter, nullptr))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}
