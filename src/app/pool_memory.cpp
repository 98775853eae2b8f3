#include "app/pool_memory.h"

#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

// Holds each arriving thread until all have come (or a moment has passed), so no thread of
// a pool takes two of the jobs and every one of them takes one.
class Gate {
public:
    explicit Gate(int expected) : waiting_(expected) {}

    void arriveAndWait()
    {
        std::unique_lock lock(mutex_);
        if (--waiting_ <= 0) {
            allHere_.notify_all();
            return;
        }
        allHere_.wait_for(lock, std::chrono::seconds(2), [this] { return waiting_ <= 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable allHere_;
    int waiting_;
};

// Freeing at least this much makes glibc consider trimming the freeing thread's pool.
constexpr std::size_t trimmingFree = 256 * 1024;

} // namespace

void shrinkPoolArenas(const QList<QThreadPool*>& pools)
{
    for (QThreadPool* pool : pools) {
        const int threads = pool->maxThreadCount();
        auto gate = std::make_shared<Gate>(threads);
        for (int i = 0; i < threads; ++i) {
            pool->start([gate] {
                void* volatile block = std::malloc(trimmingFree); // volatile: kept, not elided
                std::free(block);
                gate->arriveAndWait();
            });
        }
    }
}
