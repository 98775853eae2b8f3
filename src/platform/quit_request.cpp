#include "platform/quit_request.h"

#include "model/kelv_error.h"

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

void stopWhenQuitting()
{
    stopWhenQuitting(QStringLiteral("Kelvoran is quitting."));
}

void stopWhenQuitting(const QString& message)
{
    if (quitRequested())
        throw KelvError(message);
}
