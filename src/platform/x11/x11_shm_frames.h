#pragma once

#include <QImage>
#include <QRect>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <memory>
#include <vector>

// Shared-memory buffers the X server writes grabs into, handed out as the frames themselves:
// a display grab then costs the server's one copy and no second one of ours. A buffer goes
// back to the pool when the last QImage on it is gone, and its memory outlives the pool for
// as long as such an image lives.
class ShmFramePool {
public:
    struct Buffer {
        XShmSegmentInfo info{};
        size_t size = 0;
        std::atomic<bool> inUse{false};
        ~Buffer();
    };

    explicit ShmFramePool(Display* display) : display_(display) {}
    ~ShmFramePool(); // call before the connection closes

    // A free buffer of at least `bytes`, attached to the server; null when shared memory
    // cannot be used with this server.
    std::shared_ptr<Buffer> take(size_t bytes);
    // `area` of a drawable read straight into a free buffer, which becomes the frame. A
    // pixmap has no visual of its own: `masks` is the visual its pixels are laid out as.
    // Null when the read fails or no buffer can be had.
    QImage grab(Drawable drawable, const QRect& area, Visual* visual, int depth, const Visual* masks = nullptr);
    // The buffer as a frame of the given layout; returns the buffer to the pool when dropped.
    static QImage frame(const std::shared_ptr<Buffer>& buffer, int width, int height, int bytesPerLine);

    bool usable() const { return usable_; }
    // Buffers handed out and not yet given back.
    size_t inUse() const;
    // Detaches and frees the buffers kept for later grabs; those still handed out stay.
    // Returns the bytes given back. The next grab makes a buffer again.
    size_t releaseFree();

private:
    std::shared_ptr<Buffer> allocate(size_t bytes);

    Display* display_;
    bool usable_ = true;
    std::vector<std::shared_ptr<Buffer>> buffers_;
};
