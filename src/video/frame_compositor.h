#pragma once

#include "platform/image_pool.h"
#include "video/caption_painter.h"
#include "video/click_video_instruction.h"
#include "video/frame_placement.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

// One track's picture for a frame.
struct SourceFrame {
    SourceFrame() = default;
    SourceFrame(QImage image, QSize extent = {}, bool placed = false)
        : image(std::move(image)), extent(extent), placed(placed)
    {
    }

    QImage image;
    QSize extent;        // the decoded picture's size; the image's own size when left empty
    bool placed = false; // `image` is the layer's crop already scaled to its FramePlacement::targetRect()
};

// Everything one output frame is drawn from.
struct FrameRequest {
    std::shared_ptr<const ClickVideoInstruction> instruction;
    double compositionTime = 0; // seconds on the output timeline
    QSize renderSize;
    QHash<qint32, SourceFrame> sourceFrames; // by track id; a missing track leaves its layer out
};

// Draws the frames of an edited recording: the layers on the dark canvas, the screen's click
// highlights, the zoom, walkthrough notes and click cues, and the caption. Text layout is the
// costly part, so caption and note cards are kept between frames. Not safe to share: each
// CompositionRenderer owns one and uses it on one thread at a time (the preview's render-ahead
// thread, an export's worker, a thumbnail job), so the caches need no lock.
class FrameCompositor {
public:
    using CardRenderer =
        std::function<std::optional<CaptionCard>(const QString&, const CaptionStyle&, std::optional<QPointF>, QSizeF)>;

    // The dark canvas under the layers.
    static QColor canvasColor() { return QColor::fromRgbF(0.055f, 0.065f, 0.09f); }

    explicit FrameCompositor(CardRenderer renderCard = CaptionPainter::render);

    // The composed frame, premultiplied ARGB of the render size. Throws KelvError when the
    // request carries no instruction or the frame cannot be allocated.
    QImage render(const FrameRequest& request);

    // Whether render() draws anything over the picture of `track` at output time `time`
    // (seconds): the screen's click highlights, a walkthrough note or click cue, a caption.
    static bool drawsOver(const ClickVideoInstruction& instruction, qint32 track, double time);

private:
    struct CaptionSlot {
        QString text;
        QSize size;
        CaptionStyle style;
        CaptionCard card;
    };
    struct NoteSlot {
        WalkthroughCue cue;
        QSize size;
        CaptionCard card;
    };

    void drawLayers(QPainter& painter, const FrameRequest& request, double t) const;
    void drawWalkthrough(QPainter& painter, const ClickVideoInstruction& instruction, QSize size, double t);
    void drawCaption(QPainter& painter, const ClickVideoInstruction& instruction, QSize size, double t);

    CardRenderer renderCard_;
    ImagePool frames_{6};
    std::optional<CaptionSlot> captionCache_;
    QHash<QUuid, NoteSlot> walkthroughCache_;
};
