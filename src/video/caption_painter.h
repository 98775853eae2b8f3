#pragma once

#include "model/caption_style.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// A drawn caption or note card and where its top-left pixel goes in the frame. Everything of
// the frame outside it stays transparent, so blending it there equals blending a full-frame
// overlay, at a fraction of the cost.
struct CaptionCard {
    QImage image; // premultiplied; null when nothing of the card lies inside the frame
    QPoint position;
};

// Where a caption or note goes in a frame of (W, H) pixels; rectangles with the origin at the
// top left of the frame.
struct CaptionLayout {
    QFont font;     // the application font at semibold, sized in pixels
    QColor color;
    QRectF box;     // the text's box; the text is centred in it and clipped to it
    QRectF background; // the dark rounded plate around the box; empty without a background
    int flags = 0;  // Qt alignment and wrapping flags for drawing the text in the box
};

// Captions and walkthrough notes drawn for compositing over video frames.
namespace CaptionPainter {

// The text size in pixels for a frame of `frame` pixels.
double fontSize(const CaptionStyle& style, QSizeF frame);

// The layout of `text` as a caption (no point, placed by the style's position) or as a note
// card centred on `point` (fractions of the frame, y growing downward). Nothing for a frame
// size that is not positive.
std::optional<CaptionLayout> layout(const QString& text, const CaptionStyle& style, std::optional<QPointF> point,
                                    QSizeF frame);

// The drawn card; nothing for a frame size that is not positive or a bitmap that cannot be made.
std::optional<CaptionCard> render(const QString& text, const CaptionStyle& style, std::optional<QPointF> point,
                                  QSizeF frame);

} // namespace CaptionPainter
