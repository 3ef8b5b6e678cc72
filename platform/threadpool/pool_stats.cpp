/*
 * Keeps each pool's counts in a record inside the pool itself, so a reader's pointer lasts until
 * the pool is destroyed. Counts may be stored before publication; readers get the record once the
 * published flag is set.
 */
#include "threadpool/pool_stats.h"

#include <algorithm>
#include <atomic>
#include <new>

struct VRTP_Pool {
    VRTP_PoolStats stats{};
    std::atomic<bool> published{false};
};

namespace {

void store(int& word, int value) {
    // Relaxed order keeps each word whole but does not tie the four together: a reader may see a
    // new queued beside an old freeThreads.
    __atomic_store_n(&word, value, __ATOMIC_RELAXED);
}

}  // namespace

extern "C" {

VRTP_PoolStats* VRTP_GetPoolStats(VRTP_Pool* pool) {
    return pool && pool->published.load() ? &pool->stats : nullptr;
}

VRTP_Pool* VRTP_CreatePool(void) {
    return new (std::nothrow) VRTP_Pool;
}

void VRTP_PublishPoolStats(VRTP_Pool* pool) {
    if (pool) {
        pool->published.store(true);
    }
}

void VRTP_SetPoolStats(VRTP_Pool* pool, int queued, int freeThreads, int threadCount) {
    if (!pool) {
        return;
    }
    store(pool->stats.queued, queued);
    // The peak does not fall: queued 5 and then 2 leaves 5.
    store(pool->stats.peakQueued, std::max(queued, __atomic_load_n(&pool->stats.peakQueued, __ATOMIC_RELAXED)));
    store(pool->stats.freeThreads, freeThreads);
    store(pool->stats.threadCount, threadCount);
}

void VRTP_DestroyPool(VRTP_Pool* pool) {
    delete pool;
}

}  // extern "C"
