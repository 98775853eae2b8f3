#pragma once

#include "model/markup.h"
#include "platform/task.h"
#include "platform/text_recognizer.h"
#include "recognition/simplify_region.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// Finding the parts of a screenshot that simplify blocks can stand in for, and turning the
// chosen ones into simplify markups. Rectangles are fractions of the picture, origin at its
// top-left corner. Only regions() reads text and can fail; the rest are plain functions.
namespace SimplifyDetection {

// The colours of one area of a picture, six hexadecimal digits each.
struct SampledColors {
    QString dominant;
    QString contrast;
    QString accent;

    bool operator==(const SampledColors&) const = default;
};

// The text lines and objects of a screenshot: the objects first (kind "graphic"), then the
// text lines not mostly covered by an object (kind "text"). Fails with the recognizer's
// error. `recognizer` must outlive the task.
Task<QList<SimplifyRegion>> regions(TextRecognizer& recognizer, QImage image);

// Panels, then small graphics, found in the pixels of `image`, with the text lines already
// read from it. Empty when the picture cannot be analysed.
QList<QRectF> objectRects(const QImage& image, const QList<QRectF>& textRegions);
// `values` ascending, without any value closer than 0.025 to one kept before it.
QList<double> distinctLines(QList<double> values);

// The regions within `area`, leaving out a box that holds smaller regions of its own.
QList<SimplifyRegion> objects(const QRectF& area, const QList<SimplifyRegion>& regions);
// The regions that the simplify markups among `markups` stand for; the background block and
// other tools are left out.
QList<SimplifyRegion> regions(const QList<Markup>& markups);

// The most frequent colour of `rect`, one that stands out from it, and an accent.
SampledColors sampleColors(const QImage& bitmap, const QRectF& rect);
// Simplify markups for the `selected` regions, in the regions' order, after a whole-picture
// background block when `addBackground`, coloured by `palette` ("Match screenshot" samples
// `bitmap`; "Neutral", "Purple" and "Dark" are fixed; other names read as "Neutral").
QList<Markup> markups(const QList<SimplifyRegion>& regions, const QSet<QUuid>& selected, bool addBackground,
                      const QString& palette, const std::optional<QImage>& bitmap);

// The palette names, in the order they are offered.
QStringList paletteNames();
// Whether `markup` is the whole-picture background block.
bool isBackground(const Markup& markup);

} // namespace SimplifyDetection
