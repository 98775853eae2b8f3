#include "rendering/image_reduction.h"

#include <algorithm>
#include <vector>

namespace {

// Rows [first, first + count) of `source` as a picture of their own, sharing its pixels.
QImage band(const QImage& source, int first, int count)
{
    QImage rows(source.constScanLine(first), source.width(), count, source.bytesPerLine(), source.format());
    if (!source.colorTable().isEmpty())
        rows.setColorTable(source.colorTable());
    return rows;
}

// Each `across` by `down` block of `source` averaged into one pixel, in premultiplied ARGB;
// blocks at the right and bottom edges average what they hold.
QImage blockAverages(const QImage& source, int across, int down, const std::stop_token& stop)
{
    const int width = (source.width() + across - 1) / across;
    const int height = (source.height() + down - 1) / down;
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    // These two hold what is wanted as they are; others are converted a band at a time.
    const bool direct = source.format() == QImage::Format_RGB32
                        || source.format() == QImage::Format_ARGB32_Premultiplied;
    std::vector<quint64> sums(std::size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        if (stop.stop_requested())
            return {};
        const int first = y * down;
        const int rows = std::min(down, source.height() - first);
        QImage converted;
        if (!direct) {
            converted = band(source, first, rows).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (converted.isNull())
                return {};
        }
        std::fill(sums.begin(), sums.end(), 0);
        for (int row = 0; row < rows; ++row) {
            const auto* line = reinterpret_cast<const QRgb*>(direct ? source.constScanLine(first + row)
                                                                    : converted.constScanLine(row));
            for (int x = 0, column = 0; x < width; ++x) {
                quint64* sum = &sums[std::size_t(x) * 4];
                const int end = std::min(column + across, source.width());
                for (; column < end; ++column) {
                    const QRgb pixel = line[column];
                    sum[0] += qAlpha(pixel);
                    sum[1] += qRed(pixel);
                    sum[2] += qGreen(pixel);
                    sum[3] += qBlue(pixel);
                }
            }
        }
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint64 count = quint64(rows) * quint64(std::min(across, source.width() - x * across));
            const quint64* sum = &sums[std::size_t(x) * 4];
            const auto mean = [count](quint64 total) { return int((total + count / 2) / count); };
            out[x] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
        }
    }
    return result;
}

} // namespace

namespace ImageReduction {

QImage scaled(const QImage& source, QSize size, const std::stop_token& stop)
{
    if (source.isNull() || size.isEmpty() || stop.stop_requested())
        return {};
    // Whole blocks that leave at least twice the wanted size, so the smoothing after them
    // still has pixels to weigh; the block average alone would be coarse.
    const int across = std::max(1, source.width() / (2 * size.width()));
    const int down = std::max(1, source.height() / (2 * size.height()));
    QImage reduced = across > 1 || down > 1 ? blockAverages(source, across, down, stop) : source;
    // Qt scales a palette picture back into its palette, which loses the averaged colours.
    if (!reduced.isNull() && reduced.format() != QImage::Format_RGB32
        && reduced.format() != QImage::Format_ARGB32_Premultiplied)
        reduced = reduced.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (reduced.isNull() || stop.stop_requested())
        return {};
    if (reduced.size() == size)
        return reduced;
    return reduced.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace ImageReduction
