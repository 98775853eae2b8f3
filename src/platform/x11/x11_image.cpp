#include "platform/x11/x11_image.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstring>

namespace {

bool isBgra(const XImage* image)
{
    return image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff && image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
}

int shiftOf(unsigned long mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

int channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    const unsigned long value = (pixel & mask) >> shiftOf(mask);
    const unsigned long max = mask >> shiftOf(mask);
    return int(value * 255 / max);
}

} // namespace

QImage toQImage(const XImage* image, int depth)
{
    if (!image || image->width <= 0 || image->height <= 0)
        return {};
    QImage result(image->width, image->height, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    if (isBgra(image)) {
        // The common case: one pass that copies and, for opaque depths, sets the alpha byte
        // the server leaves undefined.
        const quint32 alpha = depth == 32 ? 0 : 0xff000000u;
        for (int y = 0; y < image->height; ++y) {
            const auto* src = reinterpret_cast<const quint32*>(image->data + qsizetype(y) * image->bytes_per_line);
            auto* dst = reinterpret_cast<quint32*>(result.scanLine(y));
            for (int x = 0; x < image->width; ++x)
                dst[x] = src[x] | alpha;
        }
        return result;
    }
    if (!image->red_mask || !image->green_mask || !image->blue_mask)
        return {};
    auto* ximage = const_cast<XImage*>(image);
    for (int y = 0; y < image->height; ++y) {
        auto* dst = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(ximage, x, y);
            dst[x] = qRgb(channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask));
        }
    }
    return result;
}
