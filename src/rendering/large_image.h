#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>

// Memory for screen-sized pictures. Fresh memory is handed out one small page at a time, and
// a 4K picture touches eight thousand of them; asking for huge pages where the system offers
// them makes a new full-screen picture about as cheap as copying one.
namespace LargeImage {

// An image of `size` and `format`, contents undefined; null when there is no memory for it.
QImage allocate(const QSize& size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// A deep copy of `image` in ARGB32_Premultiplied; null when there is no memory for it.
QImage premultipliedCopy(const QImage& image);

// Raw memory of the same kind for working buffers; free it with release(). Null on failure.
void* reserve(std::size_t bytes);
void release(void* memory, std::size_t bytes);

} // namespace LargeImage
