#include "platform/tesseract/tesseract_tiles.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Smaller steps from one pixel to the next are shading, not the side of a glyph.
constexpr int sharpStep = 16;
// The fewest rows crossed by no text that two bands may meet in.
constexpr int shortestGap = 3;
// Free rows each band takes past the middle of the run they meet in, at most: margin enough
// for the engine, without making the bands of a sparse page taller than they need be.
constexpr int widestMargin = 12;

// Where two neighbouring bands meet.
struct Cut {
    int above = 0; // the band above ends here
    int below = 0; // the band below starts here
    int own = 0;   // lines whose centre lies above belong to the band above
};

Cut cutAt(const QImage& picture, int index, int count, int overlap)
{
    const int height = picture.height();
    const int even = int(qint64(height) * index / count);
    const int reach = overlap / 2;
    const int tallest = overlap / 2;
    const int top = std::max(0, even - reach - tallest);
    const int bottom = std::min(height, even + reach + tallest + 1);
    const QImage strip = TesseractTiles::grey(picture, top, bottom);
    // Both bands take the free rows about the middle as their margin: the engine reads text
    // that touches a picture's edge less well, and the shared rows hold nothing to read twice.
    if (const std::optional<TesseractTiles::Rows> rows =
            TesseractTiles::quietRows(strip, even - reach - top, even + reach - top, even - top, tallest)) {
        const int middle = top + (rows->top + rows->bottom - 1) / 2;
        return {std::min(top + rows->bottom, middle + 1 + widestMargin), std::max(top + rows->top, middle - widestMargin),
                middle};
    }
    return {std::min(height, even + (overlap - overlap / 2)), std::max(0, even - overlap / 2), even};
}

} // namespace

int TesseractTiles::bandCount(int height, int bandRows)
{
    bandRows = std::max(1, bandRows);
    return std::max(1, (std::max(0, height) + bandRows - 1) / bandRows);
}

TileBand TesseractTiles::band(const QImage& picture, int index, int count, int overlap)
{
    const int height = picture.height();
    count = std::max(1, count);
    // Cuts at most this far from their even places never cross each other.
    overlap = std::clamp(overlap, 0, height / count / 2);
    TileBand band{0, height, 0, height};
    if (index > 0) {
        const Cut cut = cutAt(picture, index, count, overlap);
        band.top = cut.below;
        band.ownTop = cut.own;
    }
    if (index < count - 1) {
        const Cut cut = cutAt(picture, index + 1, count, overlap);
        band.bottom = cut.above;
        band.ownBottom = cut.own;
    }
    return band;
}

QImage TesseractTiles::grey(const QImage& picture, int top, int bottom)
{
    if (picture.format() == QImage::Format_Grayscale8)
        return picture.copy(0, top, picture.width(), bottom - top);
    if (!picture.hasAlphaChannel() && picture.colorCount() == 0) {
        // Converted straight from the picture's own rows, without copying them first.
        const QImage rows(picture.constScanLine(top), picture.width(), bottom - top, picture.bytesPerLine(),
                          picture.format());
        return rows.convertToFormat(QImage::Format_Grayscale8);
    }
    QImage part = picture.copy(0, top, picture.width(), bottom - top);
    if (part.hasAlphaChannel()) {
        QImage flat(part.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, part);
        painter.end();
        part = flat;
    }
    return part.convertToFormat(QImage::Format_Grayscale8);
}

std::optional<TesseractTiles::Rows> TesseractTiles::quietRows(const QImage& grey, int first, int last, int aim,
                                                              int tallestLine)
{
    Q_ASSERT(grey.format() == QImage::Format_Grayscale8);
    const int width = grey.width();
    first = std::max(first, 0);
    last = std::min(last, grey.height() - 1);
    if (first > last || width < 2)
        return std::nullopt;
    const int top = std::max(0, first - tallestLine);
    const int bottom = std::min(grey.height() - 1, last + tallestLine);
    // The sharp steps of every row that matters, one byte a pixel.
    std::vector<uchar> steps(size_t(bottom - top + 1) * size_t(width));
    for (int y = top; y <= bottom; ++y) {
        const uchar* row = grey.constScanLine(y);
        uchar* out = steps.data() + size_t(y - top) * size_t(width);
        for (int x = 1; x < width; ++x)
            out[x] = std::abs(int(row[x]) - int(row[x - 1])) > sharpStep;
    }
    const auto step = [&](int x, int y) { return steps[size_t(y - top) * size_t(width) + size_t(x)] != 0; };
    const auto quiet = [&](int y) {
        const int from = std::max(top, y - tallestLine);
        const int to = std::min(bottom, y + tallestLine);
        for (int x = 1; x < width; ++x) {
            if (!step(x, y))
                continue;
            for (int other = from; other <= to; ++other) {
                if (!step(x, other))
                    return false;
            }
        }
        return true;
    };

    std::optional<Rows> best;
    const auto middle = [](const Rows& rows) { return (rows.top + rows.bottom - 1) / 2; };
    for (int y = first; y <= last;) {
        if (!quiet(y)) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end <= last && quiet(end))
            ++end;
        const Rows rows{y, end};
        const int length = end - y;
        if (length >= shortestGap
            && (!best || length > best->bottom - best->top
                || (length == best->bottom - best->top && std::abs(middle(rows) - aim) < std::abs(middle(*best) - aim))))
            best = rows;
        y = end;
    }
    return best;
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
