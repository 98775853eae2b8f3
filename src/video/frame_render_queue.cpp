#include "video/frame_render_queue.h"

FrameRenderQueue::FrameRenderQueue(FrameCompositor::CardRenderer renderCard)
    : compositor_(std::move(renderCard)), queue_(QStringLiteral("com.kelvoran.click-composition"))
{
}

FrameRenderQueue::~FrameRenderQueue()
{
    queue_.drain();
}

void FrameRenderQueue::submit(FrameRequest request, std::function<void(FrameResult)> done)
{
    const quint64 generation = generation_.load();
    queue_.post([this, generation, request = std::move(request), done = std::move(done)] {
        if (generation != generation_.load())
            return;
        FrameResult result;
        try {
            result.frame = compositor_.render(request);
        } catch (const KelvError& error) {
            result.error = error;
        }
        done(std::move(result));
    });
}

void FrameRenderQueue::cancelAllPending()
{
    ++generation_;
}
