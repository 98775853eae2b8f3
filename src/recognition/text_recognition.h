#pragma once

#include "platform/task.h"
#include "platform/text_recognizer.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

// Reading text out of a picture. Rectangles and points are fractions of the picture, origin
// at its top-left corner, y growing downward. Each operation reads the picture afresh on the
// recognizer's threads and fails with the recognizer's error; a picture without text gives
// empty results. `recognizer` must outlive the task.
namespace TextRecognition {

// Every recognized line, in reading order, one per text line.
Task<QString> recognizeText(TextRecognizer& recognizer, QImage image);
// The box of every recognized line, grown slightly and kept inside the picture.
Task<QList<QRectF>> textRegions(TextRecognizer& recognizer, QImage image);
// The one short, confident line that lies clearly closest to `point`, exactly as recognized;
// empty when there is no such line or two lie about as close.
Task<QString> nearestLabel(TextRecognizer& recognizer, QImage image, QPointF point);

// The same, over lines already read from a picture of `size` pixels.
QString plainText(const QList<RecognizedLine>& lines);
QList<QRectF> regions(const QList<RecognizedLine>& lines, QSize size);
QString label(const QList<RecognizedLine>& lines, QSize size, QPointF point);

// A line's box as a fraction of the picture.
QRectF normalized(const QRect& box, QSize size);
// `rect` grown by `margin` on every side, then cut to the unit square.
QRectF grownInside(const QRectF& rect, double margin);

} // namespace TextRecognition
