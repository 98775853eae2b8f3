#pragma once

#include <QImage>
#include <QSize>

#include <memory>

// Pictures of one size whose memory is used again once every copy of them is gone, so a
// steady stream of frames allocates nothing: a fresh allocation of a large picture costs a
// page fault per 4 KB on first touch, more than drawing into it. Safe on any thread; the
// memory returns to the pool even after the pool itself is gone.
class ImagePool {
public:
    // `keep`: pictures held for reuse at most.
    explicit ImagePool(int keep = 8);
    ~ImagePool();

    ImagePool(const ImagePool&) = delete;
    ImagePool& operator=(const ImagePool&) = delete;

    // A writable picture of `size` in `format` (32 bits a pixel), contents undefined. Null
    // for an empty size or when memory runs out.
    QImage take(QSize size, QImage::Format format);

    struct State; // the free memory, shared with the pictures given out

private:
    std::shared_ptr<State> state_;
};
