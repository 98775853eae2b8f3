#include "platform/x11/x11_shm_frames.h"

#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_image.h"

#include <X11/Xutil.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

namespace {

// More free buffers than this are given back rather than kept.
constexpr size_t keptBuffers = 3;

void releaseFrame(void* holder)
{
    auto* buffer = static_cast<std::shared_ptr<ShmFramePool::Buffer>*>(holder);
    (*buffer)->inUse = false;
    delete buffer;
}

} // namespace

ShmFramePool::Buffer::~Buffer()
{
    if (info.shmaddr)
        shmdt(info.shmaddr);
}

ShmFramePool::~ShmFramePool()
{
    for (const auto& buffer : buffers_)
        XShmDetach(display_, &buffer->info);
    XSync(display_, False);
}

std::shared_ptr<ShmFramePool::Buffer> ShmFramePool::take(size_t bytes)
{
    if (!usable_)
        return nullptr;
    for (const auto& buffer : buffers_) {
        if (!buffer->inUse && buffer->size >= bytes) {
            buffer->inUse = true;
            return buffer;
        }
    }
    // Free buffers too small for this size make room first.
    while (buffers_.size() >= keptBuffers) {
        auto idle = std::find_if(buffers_.begin(), buffers_.end(), [](const auto& b) { return !b->inUse; });
        if (idle == buffers_.end())
            break;
        XShmDetach(display_, &(*idle)->info);
        buffers_.erase(idle);
    }
    auto buffer = allocate(bytes);
    if (buffer) {
        buffer->inUse = true;
        buffers_.push_back(buffer);
    }
    return buffer;
}

size_t ShmFramePool::inUse() const
{
    return size_t(std::count_if(buffers_.begin(), buffers_.end(), [](const auto& b) { return b->inUse.load(); }));
}

size_t ShmFramePool::releaseFree()
{
    size_t released = 0;
    std::erase_if(buffers_, [&](const std::shared_ptr<Buffer>& buffer) {
        if (buffer->inUse)
            return false;
        XShmDetach(display_, &buffer->info);
        released += buffer->size;
        return true;
    });
    // The server lets go of the segments before our side unmaps them.
    if (released > 0)
        XSync(display_, False);
    return released;
}

std::shared_ptr<ShmFramePool::Buffer> ShmFramePool::allocate(size_t bytes)
{
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* address = shmat(id, nullptr, 0);
    // Marked for removal at once: it goes when both sides let go, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1))
        return nullptr;
    auto buffer = std::make_shared<Buffer>();
    buffer->info.shmid = id;
    buffer->info.shmaddr = static_cast<char*>(address);
    buffer->info.readOnly = False;
    buffer->size = bytes;
    X11Errors::Trap trap(display_);
    XShmAttach(display_, &buffer->info);
    if (trap.failed()) { // a server on another machine cannot share memory
        usable_ = false;
        return nullptr;
    }
    return buffer;
}

QImage ShmFramePool::frame(const std::shared_ptr<Buffer>& buffer, int width, int height, int bytesPerLine)
{
    return QImage(reinterpret_cast<uchar*>(buffer->info.shmaddr), width, height, bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, releaseFrame, new std::shared_ptr<Buffer>(buffer));
}

QImage ShmFramePool::grab(Drawable drawable, const QRect& area, Visual* visual, int depth, const Visual* masks)
{
    XShmSegmentInfo info{};
    XImage* image = XShmCreateImage(display_, visual, unsigned(depth), ZPixmap, nullptr, &info, unsigned(area.width()),
                                    unsigned(area.height()));
    if (!image)
        return {};
    const size_t bytes = size_t(image->bytes_per_line) * size_t(image->height);
    QImage result;
    if (auto buffer = take(bytes)) {
        image->data = buffer->info.shmaddr;
        image->obdata = reinterpret_cast<char*>(&buffer->info);
        X11Errors::Trap trap(display_);
        const Bool ok = XShmGetImage(display_, drawable, image, area.x(), area.y(), AllPlanes);
        if (ok && !trap.failed()) {
            setMasks(image, masks);
            if (finishInPlace(image, depth))
                result = frame(buffer, image->width, image->height, image->bytes_per_line);
            else
                result = toQImage(image, depth);
        }
        if (result.isNull() || result.constBits() != reinterpret_cast<const uchar*>(buffer->info.shmaddr))
            buffer->inUse = false; // not handed out
    }
    image->data = nullptr;
    XDestroyImage(image);
    return result;
}
