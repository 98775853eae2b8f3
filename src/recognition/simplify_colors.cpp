// Colours for simplify blocks: a fixed palette, or colours sampled from the screenshot.
#include "recognition/simplify_detection.h"

#include <QColorSpace>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

const QString matchScreenshot = QStringLiteral("Match screenshot");

constexpr int sampleRows = 20;
constexpr int sampleColumns = 30;
constexpr int greyTolerance = 2;
constexpr int contrastDistance = 8;
constexpr int accentChroma = 3;
constexpr int accentCount = 19;
constexpr int whiteKey = 0xFFF;

struct Palette {
    QString canvas;
    QString surface;
    QString ink;
};

Palette palette(const QString& name)
{
    if (name == u"Purple")
        return {QStringLiteral("F4F5F8"), QStringLiteral("FFFFFF"), QStringLiteral("8172DC")};
    if (name == u"Dark")
        return {QStringLiteral("20242D"), QStringLiteral("39404E"), QStringLiteral("8994AA")};
    return {QStringLiteral("F4F5F8"), QStringLiteral("FFFFFF"), QStringLiteral("AFB8C8")};
}

QString hexOf(int r, int g, int b)
{
    return QStringLiteral("%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString keyHex(int key)
{
    return hexOf(((key >> 8) & 0xF) * 17, ((key >> 4) & 0xF) * 17, (key & 0xF) * 17);
}

std::array<int, 3> keyChannels(int key)
{
    return {(key >> 8) & 0xF, (key >> 4) & 0xF, key & 0xF};
}

// `base` mixed with `fraction` of `other`, both six hexadecimal digits, each component
// truncated. Rounding error would truncate some exact results one step down (EE with a
// quarter of AA is exactly DD, computed as DC.FFF…); the slack keeps them.
QString blend(const QString& base, const QString& other, double fraction)
{
    const uint a = base.toUInt(nullptr, 16);
    const uint b = other.toUInt(nullptr, 16);
    auto mix = [&](int shift) {
        const double from = ((a >> shift) & 0xFF) / 255.0;
        const double to = ((b >> shift) & 0xFF) / 255.0;
        const double value = from * (1 - fraction) + to * fraction;
        return std::clamp(int(value * 255 + 1e-9), 0, 255);
    };
    return hexOf(mix(16), mix(8), mix(0));
}

int quantized(uchar component)
{
    return int(std::lround(component / 255.0 * 15));
}

QImage srgbPixels(const QImage& bitmap)
{
    QImage pixels = bitmap;
    if (pixels.colorSpace().isValid() && pixels.colorSpace() != QColorSpace(QColorSpace::SRgb))
        pixels.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    return pixels.convertToFormat(QImage::Format_RGBA8888);
}

SimplifyDetection::SampledColors sampleSrgb(const QImage& pixels, const QRectF& rect)
{
    std::array<int, 4096> counts{};
    const int wide = pixels.width();
    const int high = pixels.height();
    if (wide > 0 && high > 0) {
        for (int j = 0; j < sampleRows; ++j) {
            for (int i = 0; i < sampleColumns; ++i) {
                const double x = rect.left() + (i + 0.5) * rect.width() / sampleColumns;
                const double y = rect.top() + (j + 0.5) * rect.height() / sampleRows;
                if (!std::isfinite(x) || !std::isfinite(y))
                    continue;
                const int column = int(std::clamp(std::trunc(x * wide), 0.0, double(wide - 1)));
                const int row = int(std::clamp(std::trunc(y * high), 0.0, double(high - 1)));
                const uchar* p = pixels.constScanLine(row) + 4 * column;
                std::array<int, 3> q{quantized(p[0]), quantized(p[1]), quantized(p[2])};
                if (*std::max_element(q.begin(), q.end()) - *std::min_element(q.begin(), q.end()) <= greyTolerance) {
                    std::array<int, 3> sorted = q;
                    std::sort(sorted.begin(), sorted.end());
                    q.fill(sorted[1]);
                }
                ++counts[size_t(q[0] * 256 + q[1] * 16 + q[2])];
            }
        }
    }

    std::vector<int> keys;
    for (int key = 0; key < int(counts.size()); ++key) {
        if (counts[size_t(key)] > 0)
            keys.push_back(key);
    }
    std::stable_sort(keys.begin(), keys.end(), [&](int a, int b) { return counts[size_t(a)] > counts[size_t(b)]; });

    const int dominant = keys.empty() ? whiteKey : keys.front();
    int contrast = dominant;
    const auto d = keyChannels(dominant);
    for (int key : keys) {
        const auto c = keyChannels(key);
        if (std::abs(c[0] - d[0]) + std::abs(c[1] - d[1]) + std::abs(c[2] - d[2]) > contrastDistance) {
            contrast = key;
            break;
        }
    }
    QString accent;
    for (int key : keys) {
        const auto c = keyChannels(key);
        const int chroma = *std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end());
        if (chroma >= accentChroma && counts[size_t(key)] >= accentCount) {
            accent = keyHex(key);
            break;
        }
    }
    if (accent.isEmpty())
        accent = blend(keyHex(dominant), keyHex(contrast), 0.25);
    return {keyHex(dominant), keyHex(contrast), accent};
}

Markup block(const QUuid& id, const QRectF& rect, const QString& kind, const QString& color, const QString& fill)
{
    Markup markup(MarkupTool::simplify, {rect.normalized().topLeft(), rect.normalized().bottomRight()},
                  QStringLiteral(""), color, Markup::defaultWidth);
    markup.id = id;
    MarkupStyle style;
    style.simplifyKind = kind;
    style.fillColor = fill;
    markup.style = style;
    return markup;
}

} // namespace

QStringList SimplifyDetection::paletteNames()
{
    return {matchScreenshot, QStringLiteral("Neutral"), QStringLiteral("Purple"), QStringLiteral("Dark")};
}

SimplifyDetection::SampledColors SimplifyDetection::sampleColors(const QImage& bitmap, const QRectF& rect)
{
    return sampleSrgb(srgbPixels(bitmap), rect);
}

QList<Markup> SimplifyDetection::markups(const QList<SimplifyRegion>& regions, const QSet<QUuid>& selected,
                                         bool addBackground, const QString& paletteName,
                                         const std::optional<QImage>& bitmap)
{
    const bool sampling = paletteName == matchScreenshot && bitmap.has_value();
    const QImage pixels = sampling ? srgbPixels(*bitmap) : QImage();
    const Palette colours = palette(paletteName);
    const QString canvas = sampling ? sampleSrgb(pixels, QRectF(0, 0, 1, 1)).dominant
                                    : (paletteName == u"Dark" ? colours.canvas : QStringLiteral("F4F5F8"));

    QList<Markup> result;
    if (addBackground)
        result.append(block(QUuid::createUuid(), QRectF(0, 0, 1, 1), QStringLiteral("background"), canvas, canvas));
    for (const SimplifyRegion& region : regions) {
        if (!selected.contains(region.id))
            continue;
        QString color, fill;
        if (sampling) {
            const SampledColors sampled = sampleSrgb(pixels, region.rect);
            if (region.kind == u"text")
                color = blend(sampled.contrast, sampled.dominant, 0.2);
            else if (region.kind == u"graphic")
                color = sampled.accent;
            else
                color = sampled.dominant;
            fill = sampled.dominant;
        } else {
            color = region.kind == u"panel" ? colours.surface : colours.ink;
            fill = region.kind == u"text" ? colours.surface : canvas;
        }
        result.append(block(region.id, region.rect, region.kind, color, fill));
    }
    return result;
}
