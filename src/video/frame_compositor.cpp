#include "video/frame_compositor.h"

#include "model/click_timeline.h"
#include "model/kelv_error.h"
#include "video/click_painter.h"

#include <QPainter>
#include <QSet>

#include <algorithm>

namespace {

const QString frameFailure = QStringLiteral("Could not prepare a click-effect frame.");

// The raster painter draws on at most this many pixels a side.
constexpr int largestSide = 32767;

void drawCard(QPainter& painter, const CaptionCard& card)
{
    if (!card.image.isNull())
        painter.drawImage(card.position, card.image);
}

} // namespace

FrameCompositor::FrameCompositor(CardRenderer renderCard) : renderCard_(std::move(renderCard)) {}

QImage FrameCompositor::render(const FrameRequest& request)
{
    const QSize size = request.renderSize;
    if (!request.instruction || size.width() <= 0 || size.height() <= 0 || size.width() > largestSide ||
        size.height() > largestSide)
        throw KelvError(frameFailure);
    QImage frame = frames_.take(size, QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull())
        throw KelvError(frameFailure);
    frame.fill(canvasColor());

    const ClickVideoInstruction& instruction = *request.instruction;
    const double t = request.compositionTime + instruction.sourceOffset;
    QPainter painter(&frame);
    drawLayers(painter, request, t);
    // Notes and captions stay out of the zoom.
    drawWalkthrough(painter, instruction, size, t);
    drawCaption(painter, instruction, size, t);
    return frame;
}

bool FrameCompositor::drawsOver(const ClickVideoInstruction& instruction, qint32 track, double time)
{
    const double t = time + instruction.sourceOffset;
    if (track == instruction.screenID && instruction.effects.enabled
        && !ClickTimeline::activeClicks(instruction.clicks, t).empty())
        return true;
    if (std::any_of(instruction.walkthrough.cbegin(), instruction.walkthrough.cend(),
                    [t](const WalkthroughCue& cue) { return cue.isActive(t); }))
        return true;
    return std::any_of(instruction.captions.cbegin(), instruction.captions.cend(),
                       [t](const VideoCaption& c) { return c.start <= t && t < c.end; });
}

void FrameCompositor::drawLayers(QPainter& painter, const FrameRequest& request, double t) const
{
    const ClickVideoInstruction& instruction = *request.instruction;
    const QTransform zoom = FramePlacement::zoom(instruction.zooms, t, QSizeF(request.renderSize));
    // The first layer ends on top.
    for (auto layer = instruction.layers.crbegin(); layer != instruction.layers.crend(); ++layer) {
        const auto source = request.sourceFrames.constFind(layer->trackID);
        if (source == request.sourceFrames.cend() || source->image.isNull())
            continue;
        const QSize extent = source->placed || source->extent.isValid() ? source->extent : source->image.size();
        if (extent.isEmpty())
            continue;
        const LayerTransform placement = FramePlacement::layer(*layer, QSizeF(extent), zoom);
        if (placement.crop.isEmpty())
            continue;

        painter.save();
        if (source->placed) {
            // Already converted and scaled by the reader: a plain copy of pixels.
            const QRect target = FramePlacement::targetRect(placement);
            painter.setClipRect(target);
            if (source->image.size() == target.size()) {
                painter.drawImage(target.topLeft(), source->image);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(target), source->image);
            }
            painter.setTransform(placement.transform);
        } else {
            painter.setTransform(placement.transform);
            painter.setClipRect(placement.crop);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(placement.crop, source->image, placement.crop);
        }
        // Highlights are sized from the screen picture and placed with it, as if drawn on it.
        if (layer->trackID == instruction.screenID)
            ClickPainter::paint(painter, QRectF(QPointF(0, 0), QSizeF(extent)), instruction.clicks,
                                instruction.effects, t);
        painter.restore();
    }
}

void FrameCompositor::drawWalkthrough(QPainter& painter, const ClickVideoInstruction& instruction, QSize size, double t)
{
    const QRectF whole(QPointF(0, 0), QSizeF(size));
    QSet<QUuid> visible;
    for (const WalkthroughCue& cue : instruction.walkthrough) {
        if (!cue.isActive(t))
            continue;
        visible.insert(cue.id);
        if (cue.click) {
            // Shown even while click highlights are off: the cue asks for it.
            ClickEffects effects = instruction.effects;
            effects.enabled = true;
            const QList<RecordedClick> click{RecordedClick{cue.start, cue.x, cue.y, 0}};
            ClickPainter::paint(painter, whole, click, effects, t);
            continue;
        }
        auto slot = walkthroughCache_.find(cue.id);
        if (slot == walkthroughCache_.end() || slot->cue != cue || slot->size != size) {
            // A card that cannot be drawn leaves the last good one in place.
            if (std::optional<CaptionCard> card =
                    renderCard_(cue.text, CaptionStyle(), QPointF(cue.x, cue.y), QSizeF(size)))
                slot = walkthroughCache_.insert(cue.id, NoteSlot{cue, size, std::move(*card)});
        }
        if (slot != walkthroughCache_.end())
            drawCard(painter, slot->card);
    }
    walkthroughCache_.removeIf([&](const auto& entry) { return !visible.contains(entry.key()); });
}

void FrameCompositor::drawCaption(QPainter& painter, const ClickVideoInstruction& instruction, QSize size, double t)
{
    const auto caption = std::find_if(instruction.captions.cbegin(), instruction.captions.cend(),
                                      [t](const VideoCaption& c) { return c.start <= t && t < c.end; });
    if (caption == instruction.captions.cend())
        return;
    if (!captionCache_ || captionCache_->text != caption->text || captionCache_->size != size ||
        captionCache_->style != instruction.captionStyle) {
        std::optional<CaptionCard> card = renderCard_(caption->text, instruction.captionStyle, std::nullopt, QSizeF(size));
        captionCache_.reset();
        if (card)
            captionCache_ = CaptionSlot{caption->text, size, instruction.captionStyle, std::move(*card)};
    }
    if (captionCache_)
        drawCard(painter, captionCache_->card);
}
