// Worker threads' allocation pools give back their free tops when asked, which glibc's own
// trim leaves alone.
#include "app/pool_memory.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <malloc.h>

namespace {

constexpr size_t MB = 1024 * 1024;

// Bytes the allocator holds from the system outside blocks mapped on their own.
size_t pooled()
{
    return mallinfo2().arena;
}

TEST(PoolMemory, EveryThreadOfAPoolGivesBackWhatLiesFreeAtTheTopOfItsArena)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer replaces glibc's allocator, whose pools this measures";
#endif
    // As while captures come in: large blocks come from the pools and stay there when freed.
    mallopt(M_MMAP_THRESHOLD, 32 * MB);
    mallopt(M_TRIM_THRESHOLD, 64 * MB);
    constexpr int threads = 3;
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    pool.setExpiryTimeout(-1);
    const size_t before = pooled();
    std::latch allHolding(threads), allFreed(threads);
    for (int i = 0; i < threads; ++i) {
        pool.start([&allHolding, &allFreed] {
            void* block = std::malloc(12 * MB);
            std::memset(block, 1, 12 * MB);
            allHolding.arrive_and_wait(); // one block a thread, each in its thread's own pool
            std::free(block);
            allFreed.count_down();
        });
    }
    // The threads stay: one that ended hands its pool on only once it is wholly gone, which
    // the pool does not wait for, so a new thread could start in a pool of its own.
    allFreed.wait();
    ASSERT_GE(pooled(), before + threads * 12 * MB);

    malloc_trim(0);
    EXPECT_GE(pooled(), before + threads * 11 * MB) << "glibc's trim reached the tops after all";

    // As once things settle.
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    shrinkPoolArenas({&pool});
    pool.waitForDone();
    EXPECT_LT(pooled(), before + 2 * MB);
}

} // namespace
