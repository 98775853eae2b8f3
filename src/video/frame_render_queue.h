#pragma once

#include "model/kelv_error.h"
#include "platform/serial_queue.h"
#include "video/frame_compositor.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <optional>

// A composed frame or why there is none.
struct FrameResult {
    QImage frame;
    std::optional<KelvError> error;
};

// One consumer's render thread (preview, export or grabber each make their own): frames are
// composed one at a time in the order submitted, and only that thread touches the
// compositor and its caches.
class FrameRenderQueue {
public:
    explicit FrameRenderQueue(FrameCompositor::CardRenderer renderCard = CaptionPainter::render);
    ~FrameRenderQueue(); // waits for the frames already submitted

    FrameRenderQueue(const FrameRenderQueue&) = delete;
    FrameRenderQueue& operator=(const FrameRenderQueue&) = delete;

    // Composes the frame later; `done` runs on the render thread with the result.
    void submit(FrameRequest request, std::function<void(FrameResult)> done);

    // Marks every frame submitted so far stale: those not yet started are neither drawn nor
    // delivered. Returns at once, so a consumer may call it from any thread; later frames
    // render normally.
    void cancelAllPending();

private:
    FrameCompositor compositor_;
    std::atomic<quint64> generation_{0};
    SerialQueue queue_; // last, so it drains before the compositor goes
};
