#include "video/frame_render_queue.h"

#include "frame_fixtures.h"
#include "support/golden_image.h"

#include <QMutex>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <map>

using namespace FrameFixtures;

namespace {

// Deliveries by frame number, collected from the render thread.
struct Deliveries {
    QMutex mutex;
    std::map<int, FrameResult> results;
    QSemaphore arrived;

    std::function<void(FrameResult)> to(int number)
    {
        return [this, number](FrameResult result) {
            {
                QMutexLocker lock(&mutex);
                results[number] = std::move(result);
            }
            arrived.release();
        };
    }
};

TEST(FrameRenderQueue, CancelledFramesAreDroppedAndLaterOnesRenderNormally)
{
    GoldenImage::pinFonts();
    // The first frame's caption waits at a gate, so the frames behind it are still pending
    // when the consumer cancels.
    QSemaphore entered, gate;
    FrameRenderQueue queue([&](const QString& text, const CaptionStyle& style, std::optional<QPointF> point, QSizeF size) {
        if (text == QLatin1String("held")) {
            entered.release();
            gate.acquire();
        }
        return CaptionPainter::render(text, style, point, size);
    });
    const QSize size(160, 90);
    const QImage card = screenCard(size);
    auto held = instruction({layer(screenTrack)});
    held->captions = {VideoCaption(0, 10, "held")};
    auto plain = instruction({layer(screenTrack)});

    Deliveries deliveries;
    queue.submit(request(held, 1, size, {{screenTrack, {card}}}), deliveries.to(1));
    ASSERT_TRUE(entered.tryAcquire(1, 60000));
    queue.submit(request(plain, 2, size, {{screenTrack, {card}}}), deliveries.to(2));
    queue.submit(request(nullptr, 3, size, {}), deliveries.to(3));
    queue.cancelAllPending(); // returns while the render thread is still held
    queue.submit(request(plain, 4, size, {{screenTrack, {card}}}), deliveries.to(4));
    queue.submit(request(nullptr, 5, size, {}), deliveries.to(5));
    gate.release();

    ASSERT_TRUE(deliveries.arrived.tryAcquire(3, 60000));
    QMutexLocker lock(&deliveries.mutex);
    EXPECT_EQ(deliveries.results.size(), 3u);
    ASSERT_TRUE(deliveries.results.count(1) && deliveries.results.count(4) && deliveries.results.count(5));
    EXPECT_EQ(deliveries.results[1].frame.size(), size); // the frame already being drawn finishes
    EXPECT_FALSE(deliveries.results[1].error);
    EXPECT_EQ(maxDifference(deliveries.results[4].frame, card), 0);
    ASSERT_TRUE(deliveries.results[5].error);
    EXPECT_EQ(deliveries.results[5].error->message(), "Could not prepare a click-effect frame.");
    EXPECT_TRUE(deliveries.results[5].frame.isNull());
}

} // namespace
