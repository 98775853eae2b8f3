#include "capture/scroll_stitcher_image.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace ScrollStitcher {

namespace {

// Strips count in pixels only: a frame grabbed on a high-density screen still adds its
// pixel rows one for one.
QImage asPixels(const QImage& image)
{
    QImage pixels = image;
    pixels.setDevicePixelRatio(1.0);
    return pixels;
}

} // namespace

StitchedImage::StitchedImage(const QImage& firstFrame)
    : last_(std::make_shared<const Strip>(Strip{asPixels(firstFrame), nullptr, firstFrame.height(), 0, 0}))
{
}

StitchedImage StitchedImage::appended(const QImage& rows, int replacing) const
{
    if (!last_)
        return StitchedImage(rows);
    // Never more rows than it brings: the image does not get shorter.
    const int top = last_->bottom - std::clamp(replacing, 0, std::min(last_->bottom, int(rows.height())));
    return StitchedImage(
        std::make_shared<const Strip>(Strip{asPixels(rows), last_, top + rows.height(), last_->index + 1, top}));
}

QImage StitchedImage::image() const
{
    if (!last_)
        return {};
    QList<const Strip*> strips;
    strips.reserve(stripCount());
    for (const Strip* s = last_.get(); s; s = s->above.get())
        strips.prepend(s);

    const QImage::Format format = strips.first()->strip.format() == QImage::Format_RGB32
                                      ? QImage::Format_RGB32
                                      : QImage::Format_ARGB32_Premultiplied;
    QImage page(width(), height(), format);
    if (page.isNull())
        return {};
    // Rows are copied over whole; only a strip narrower than the page leaves pixels unset.
    if (std::any_of(strips.cbegin(), strips.cend(), [&](const Strip* s) { return s->strip.width() < page.width(); }))
        page.fill(Qt::transparent);
    for (const Strip* s : strips) {
        const QImage strip = s->strip.convertToFormat(format);
        const qsizetype bytes = qsizetype(std::min(strip.width(), page.width())) * 4;
        for (int row = 0; row < strip.height(); ++row)
            std::memcpy(page.scanLine(s->top + row), strip.constScanLine(row), size_t(bytes));
    }
    return page;
}

} // namespace ScrollStitcher
