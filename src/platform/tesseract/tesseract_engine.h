#pragma once

#include "platform/text_recognizer.h"

#include <QImage>
#include <QList>

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

// One Tesseract LSTM engine with the English data. Loading it takes a noticeable moment and
// it is not safe to share, so each worker thread makes its own and keeps it.
class TesseractEngine {
public:
    // Throws KelvError when the recognition data cannot be loaded.
    TesseractEngine();
    ~TesseractEngine();
    TesseractEngine(const TesseractEngine&) = delete;
    TesseractEngine& operator=(const TesseractEngine&) = delete;

    // The heights of the text lines the layout analysis finds in an 8-bit grey picture,
    // before any reading (none when it finds no text); a read of the same picture next
    // reuses that analysis.
    QList<int> lineHeights(const QImage& grey);
    // The text lines of an 8-bit grey picture, with boxes in its pixels. Throws KelvError
    // when Tesseract cannot read it.
    QList<RecognizedLine> read(const QImage& grey);

private:
    std::unique_ptr<tesseract::TessBaseAPI> api_;
    // The picture whose layout is analysed and not read yet.
    qint64 laidOut_ = 0; // its QImage::cacheKey()
};
