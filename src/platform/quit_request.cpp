#include "platform/quit_request.h"

#include <atomic>

namespace {

// Lock-free, so the signal handler may set it.
std::atomic<bool> asked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void requestQuit() noexcept
{
    asked.store(true, std::memory_order_relaxed);
}

bool quitRequested() noexcept
{
    return asked.load(std::memory_order_relaxed);
}
