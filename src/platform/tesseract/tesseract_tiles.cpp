#include "platform/tesseract/tesseract_tiles.h"

#include <algorithm>
#include <cmath>

QList<TileBand> TesseractTiles::bands(int height, int bandRows, int overlap)
{
    height = std::max(0, height);
    bandRows = std::max(1, bandRows);
    overlap = std::clamp(overlap, 0, bandRows / 2);
    QList<TileBand> result;
    if (height <= bandRows) {
        result.append({0, height, 0, height});
        return result;
    }
    const int step = bandRows - overlap;
    for (int top = 0;; top += step) {
        const int bottom = std::min(height, top + bandRows);
        const bool first = top == 0;
        const bool last = bottom == height;
        result.append({top, bottom, first ? 0 : top + overlap / 2, last ? height : bottom - (overlap - overlap / 2)});
        if (last)
            break;
    }
    return result;
}

QList<RecognizedLine> TesseractTiles::linesInPicture(const QList<RecognizedLine>& bandLines, const TileBand& band,
                                                     double scale, QSize picture)
{
    QList<RecognizedLine> result;
    const QRect whole(QPoint(0, 0), picture);
    for (const RecognizedLine& line : bandLines) {
        const int left = int(std::floor(line.box.left() / scale));
        const int top = band.top + int(std::floor(line.box.top() / scale));
        const int right = int(std::ceil((line.box.left() + line.box.width()) / scale));
        const int bottom = band.top + int(std::ceil((line.box.top() + line.box.height()) / scale));
        const double centre = (top + bottom) / 2.0;
        if (centre < band.ownTop || centre >= band.ownBottom)
            continue;
        RecognizedLine mapped = line;
        mapped.box = QRect(left, top, right - left, bottom - top).intersected(whole);
        result.append(mapped);
    }
    return result;
}
