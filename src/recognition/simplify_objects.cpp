// The pixel analysis behind simplify blocks: colourful pixels and sharp edges outside text
// become foreground, grown into blobs; blobs the size of a panel or of a small graphic are
// kept. Everything runs on a copy of at most 600 pixels a side, in plain byte masks.
#include "recognition/simplify_detection.h"

#include "recognition/unit_rects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr double workingSide = 600;
constexpr int colourfulChroma = 35;
constexpr int sharpEdge = 100;
constexpr int growRadius = 2;
constexpr double typicalTolerance = 0.15;
constexpr double cellInset = 0.2;
constexpr int darkChannel = 179;
constexpr double darkShare = 0.12;
constexpr double lineSpacing = 0.025;

struct Bitmap {
    int w = 0;
    int h = 0;
    QImage pixels; // RGBA, premultiplied, top row first

    const uchar* at(int x, int y) const { return pixels.constScanLine(y) + 4 * x; }
};

// The picture drawn into the working size, or nothing when that memory is not to be had.
std::optional<Bitmap> workingBitmap(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const int W = image.width();
    const int H = image.height();
    const double scale = std::min(1.0, workingSide / std::max(W, H));
    Bitmap bitmap;
    bitmap.w = std::max(1, int(W * scale));
    bitmap.h = std::max(1, int(H * scale));
    QImage small = (bitmap.w == W && bitmap.h == H)
                       ? image
                       : image.scaled(bitmap.w, bitmap.h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    bitmap.pixels = small.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.pixels.isNull() || bitmap.pixels.size() != QSize(bitmap.w, bitmap.h))
        return std::nullopt;
    return bitmap;
}

// [from, to) of a fraction range over `size` cells: floor of the start, ceiling of the end.
std::pair<int, int> coveredCells(double from, double to, int size)
{
    if (!std::isfinite(from) || !std::isfinite(to))
        return {0, 0};
    const double start = std::clamp(std::floor(from * size), 0.0, double(size));
    const double end = std::clamp(std::ceil(to * size), 0.0, double(size));
    return {int(start), int(end)};
}

std::vector<uint8_t> textMask(const Bitmap& b, const QList<QRectF>& textRegions)
{
    std::vector<uint8_t> mask(size_t(b.w) * b.h, 0);
    for (const QRectF& region : textRegions) {
        const QRectF r = region.normalized();
        const auto [top, bottom] = coveredCells(r.top(), r.bottom(), b.h);
        const auto [left, right] = coveredCells(r.left(), r.right(), b.w);
        for (int y = top; y < bottom; ++y)
            std::fill(mask.begin() + y * b.w + left, mask.begin() + y * b.w + std::max(left, right), 1);
    }
    return mask;
}

int difference(const uchar* p, const uchar* q)
{
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
}

std::vector<uint8_t> foregroundMask(const Bitmap& b, const std::vector<uint8_t>& text)
{
    std::vector<uint8_t> mask(size_t(b.w) * b.h, 0);
    for (int y = 0; y < b.h; ++y) {
        const uchar* row = b.pixels.constScanLine(y);
        const uchar* below = y + 1 < b.h ? b.pixels.constScanLine(y + 1) : nullptr;
        for (int x = 0; x < b.w; ++x) {
            const uchar* p = row + 4 * x;
            const int chroma = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            const size_t i = size_t(y) * b.w + x;
            if (chroma > colourfulChroma) {
                mask[i] = 1;
                continue;
            }
            if (text[i])
                continue;
            const int right = x + 1 < b.w ? difference(p, p + 4) : 0;
            const int down = below ? difference(p, below + 4 * x) : 0;
            mask[i] = std::max(right, down) > sharpEdge;
        }
    }
    return mask;
}

std::vector<uint8_t> grownMask(const Bitmap& b, const std::vector<uint8_t>& foreground)
{
    std::vector<uint8_t> grown = foreground;
    for (int y = growRadius; y < b.h - growRadius; ++y) {
        for (int x = growRadius; x < b.w - growRadius; ++x) {
            if (!foreground[size_t(y) * b.w + x])
                continue;
            for (int dy = -growRadius; dy <= growRadius; ++dy) {
                uint8_t* row = grown.data() + size_t(y + dy) * b.w;
                std::fill(row + x - growRadius, row + x + growRadius + 1, 1);
            }
        }
    }
    return grown;
}

struct Component {
    int minX, maxX, minY, maxY;
    int core = 0;

    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
    int area() const { return width() * height(); }
    QRectF rect(const Bitmap& b) const
    {
        return QRectF(double(minX) / b.w, double(minY) / b.h, double(width()) / b.w, double(height()) / b.h);
    }
};

using UnitRects::area;
using UnitRects::overlapArea;
using UnitRects::overlaps;
using UnitRects::within;

struct Found {
    QList<QRectF> panels;
    QList<QRectF> graphics;
};

bool isPanel(const Component& c, const Bitmap& b)
{
    const int n = b.w * b.h;
    return c.width() > b.w / 12 && c.height() > b.h / 18 && c.area() > n / 180 && c.area() < n / 2
           && c.area() < 8 * c.core;
}

bool isGraphic(const Component& c, const Bitmap& b, const QList<QRectF>& textRegions)
{
    const int compW = c.width();
    const int compH = c.height();
    if (compW < 5 || compH < 5)
        return false;
    if (compW > (b.w >= 288 ? b.w / 18 : 16) || compH > (b.h >= 192 ? b.h / 12 : 16))
        return false;
    const double ratio = double(compW) / compH;
    if (ratio < 0.3 || ratio > 3.5 || c.core < 4)
        return false;
    const QRectF g = c.rect(b);
    return std::none_of(textRegions.begin(), textRegions.end(),
                        [&](const QRectF& t) { return overlapArea(t.normalized(), g) > 0.2 * area(g); });
}

Found components(const Bitmap& b, const std::vector<uint8_t>& foreground, const std::vector<uint8_t>& grown,
                 const QList<QRectF>& textRegions)
{
    Found found;
    const int n = b.w * b.h;
    std::vector<uint8_t> visited(size_t(n), 0);
    std::vector<int> queue;
    for (int start = 0; start < n; ++start) {
        if (!grown[start] || visited[start])
            continue;
        visited[start] = 1;
        queue.clear();
        queue.push_back(start);
        Component c{b.w, -1, b.h, -1};
        for (size_t next = 0; next < queue.size(); ++next) {
            const int i = queue[next];
            const int x = i % b.w;
            const int y = i / b.w;
            c.minX = std::min(c.minX, x);
            c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y);
            c.maxY = std::max(c.maxY, y);
            c.core += foreground[i];
            auto visit = [&](bool inside, int j) {
                if (inside && grown[j] && !visited[j]) {
                    visited[j] = 1;
                    queue.push_back(j);
                }
            };
            visit(x > 0, i - 1);
            visit(x + 1 < b.w, i + 1);
            visit(y > 0, i - b.w);
            visit(y + 1 < b.h, i + b.w);
        }
        if (isPanel(c, b))
            found.panels.append(c.rect(b));
        else if (isGraphic(c, b, textRegions))
            found.graphics.append(c.rect(b));
    }
    return found;
}

QList<QRectF> outermost(const QList<QRectF>& panels)
{
    QList<QRectF> kept;
    for (const QRectF& p : panels) {
        const bool nested =
            std::any_of(panels.begin(), panels.end(), [&](const QRectF& q) { return q != p && within(p, q); });
        if (!nested)
            kept.append(p);
    }
    return kept;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Adds the missing cells of a regular grid of equal panels, where the picture has enough
// dark non-text pixels to show a card that the blob search missed.
void completeGrid(QList<QRectF>& panels, const Bitmap& b, const std::vector<uint8_t>& text)
{
    if (panels.size() < 3)
        return;
    QList<double> widths, heights;
    for (const QRectF& p : panels) {
        widths.append(p.width());
        heights.append(p.height());
    }
    const double medW = median(widths);
    const double medH = median(heights);
    QList<double> lefts, tops;
    for (const QRectF& p : panels) {
        if (std::abs(p.width() - medW) < typicalTolerance * medW
            && std::abs(p.height() - medH) < typicalTolerance * medH) {
            lefts.append(p.left());
            tops.append(p.top());
        }
    }
    const QList<double> xs = SimplifyDetection::distinctLines(lefts);
    const QList<double> ys = SimplifyDetection::distinctLines(tops);
    if (xs.size() < 2 || ys.size() < 2)
        return;
    for (double x : xs) {
        for (double y : ys) {
            const QRectF cell(x, y, medW, medH);
            if (cell.right() > 1 || cell.bottom() > 1)
                continue;
            const QRectF core = cell.adjusted(cellInset * medW, cellInset * medH, -cellInset * medW, -cellInset * medH);
            if (std::any_of(panels.begin(), panels.end(), [&](const QRectF& p) { return overlaps(p, core); }))
                continue;
            const int top = int(y * b.h);
            const int bottom = std::min(b.h, int(cell.bottom() * b.h));
            const int left = int(x * b.w);
            const int right = std::min(b.w, int(cell.right() * b.w));
            if (top >= bottom)
                continue;
            long total = 0, dark = 0;
            for (int row = top; row < bottom; ++row) {
                for (int col = left; col < right; ++col) {
                    ++total;
                    const uchar* p = b.at(col, row);
                    if (!text[size_t(row) * b.w + col] && std::max({p[0], p[1], p[2]}) <= darkChannel)
                        ++dark;
                }
            }
            if (total > 0 && double(dark) / total > darkShare)
                panels.append(cell);
        }
    }
}

} // namespace

QList<double> SimplifyDetection::distinctLines(QList<double> values)
{
    std::sort(values.begin(), values.end());
    QList<double> kept;
    for (double value : values) {
        if (kept.isEmpty() || std::abs(kept.last() - value) >= lineSpacing)
            kept.append(value);
    }
    return kept;
}

QList<QRectF> SimplifyDetection::objectRects(const QImage& image, const QList<QRectF>& textRegions)
{
    const std::optional<Bitmap> bitmap = workingBitmap(image);
    if (!bitmap)
        return {};
    const std::vector<uint8_t> text = textMask(*bitmap, textRegions);
    const std::vector<uint8_t> foreground = foregroundMask(*bitmap, text);
    const std::vector<uint8_t> grown = grownMask(*bitmap, foreground);
    Found found = components(*bitmap, foreground, grown, textRegions);

    QList<QRectF> panels = outermost(found.panels);
    completeGrid(panels, *bitmap, text);

    QList<QRectF> result = panels;
    for (const QRectF& g : found.graphics) {
        if (std::none_of(panels.begin(), panels.end(), [&](const QRectF& p) { return overlaps(p, g); }))
            result.append(g);
    }
    return result;
}
