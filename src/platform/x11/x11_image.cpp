// Qt's painter before Xlib, whose macros clash with it.
#include <QPainter>

#include "platform/x11/x11_image.h"

#include <X11/extensions/Xfixes.h>

#include <X11/Xutil.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>

namespace {

// The hot loop of every display grab: four pixels at a time where the processor allows
// (the compiler leaves this loop scalar at our optimisation level).
void copyRow(const quint32* src, quint32* dst, int width, quint32 alpha)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(int(alpha));
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(pixels, mask));
    }
#endif
    for (; x < width; ++x)
        dst[x] = src[x] | alpha;
}

bool isBgra(const XImage* image)
{
    return image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
           && image->blue_mask == 0xff
           && image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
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

bool finishInPlace(XImage* image, int depth)
{
    if (!image || !isBgra(image))
        return false;
    if (depth == 32)
        return true;
    for (int y = 0; y < image->height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image->data + qsizetype(y) * image->bytes_per_line);
        copyRow(row, row, image->width, 0xff000000u);
    }
    return true;
}

QImage toQImage(const XImage* image, int depth)
{
    QImage result;
    if (!copyInto(image, depth, result))
        return {};
    return result;
}

bool copyInto(const XImage* image, int depth, QImage& result)
{
    if (!image || image->width <= 0 || image->height <= 0)
        return false;
    const QSize size(image->width, image->height);
    if (result.size() != size || result.format() != QImage::Format_ARGB32_Premultiplied || !result.isDetached())
        result = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return false;
    if (isBgra(image)) {
        // The common case: one pass that copies and, for opaque depths, sets the alpha byte
        // the server leaves undefined.
        const quint32 alpha = depth == 32 ? 0 : 0xff000000u;
        for (int y = 0; y < image->height; ++y) {
            const auto* src = reinterpret_cast<const quint32*>(image->data + qsizetype(y) * image->bytes_per_line);
            copyRow(src, reinterpret_cast<quint32*>(result.scanLine(y)), image->width, alpha);
        }
        return true;
    }
    if (!image->red_mask || !image->green_mask || !image->blue_mask)
        return false;
    auto* ximage = const_cast<XImage*>(image);
    for (int y = 0; y < image->height; ++y) {
        auto* dst = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(ximage, x, y);
            dst[x] = qRgb(channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask));
        }
    }
    return true;
}

void setMasks(XImage* image, const Visual* masks)
{
    if (!masks)
        return;
    image->red_mask = masks->red_mask;
    image->green_mask = masks->green_mask;
    image->blue_mask = masks->blue_mask;
}

QImage readImage(Display* display, Drawable drawable, const QRect& area, int depth, const Visual* masks)
{
    XImage* image = XGetImage(display, drawable, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    setMasks(image, masks);
    QImage result = toQImage(image, depth);
    XDestroyImage(image);
    return result;
}

void drawCursor(Display* display, QImage& image, QPoint origin)
{
    if (image.isNull())
        return;
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (!cursor)
        return;
    QImage picture(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < cursor->height; ++y) {
        auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < cursor->width; ++x)
            line[x] = quint32(cursor->pixels[y * cursor->width + x]);
    }
    const QPoint at(cursor->x - cursor->xhot - origin.x(), cursor->y - cursor->yhot - origin.y());
    XFree(cursor);
    QPainter painter(&image);
    painter.drawImage(at, picture);
}
