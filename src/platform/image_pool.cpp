#include "platform/image_pool.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

struct ImagePool::State {
    std::mutex mutex;
    std::vector<void*> free;
    std::size_t bytes = 0;
    std::size_t keep = 0;

    ~State()
    {
        for (void* buffer : free)
            std::free(buffer);
    }
};

namespace {

struct Lease {
    std::weak_ptr<ImagePool::State> pool;
    void* buffer;
    std::size_t bytes;
};

} // namespace

ImagePool::ImagePool(int keep) : state_(std::make_shared<State>())
{
    state_->keep = std::size_t(std::max(keep, 0));
}

ImagePool::~ImagePool() = default;

QImage ImagePool::take(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const qsizetype line = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(line) * std::size_t(size.height());
    void* buffer = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->bytes != bytes) {
            for (void* old : state_->free)
                std::free(old);
            state_->free.clear();
            state_->bytes = bytes;
        } else if (!state_->free.empty()) {
            buffer = state_->free.back();
            state_->free.pop_back();
        }
    }
    if (!buffer)
        buffer = std::aligned_alloc(64, (bytes + 63) / 64 * 64);
    if (!buffer)
        return {};
    auto* lease = new Lease{state_, buffer, bytes};
    const auto release = [](void* info) {
        const std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
        if (const std::shared_ptr<ImagePool::State> pool = lease->pool.lock()) {
            std::lock_guard lock(pool->mutex);
            if (pool->bytes == lease->bytes && pool->free.size() < pool->keep) {
                pool->free.push_back(lease->buffer);
                return;
            }
        }
        std::free(lease->buffer);
    };
    return QImage(static_cast<uchar*>(buffer), size.width(), size.height(), line, format, release, lease);
}
