/*
 * Finds a pool's table index by name and reads that pool's limit and counters through a view built
 * on the index. The index goes into poolTable unchecked, so the -1 of a failed lookup must be
 * caught before a view is built.
 */
#include "loadbal-plugin/pool_view.h"

#include <strings.h>

namespace {

int readWord(const int& word) {
    return __atomic_load_n(&word, __ATOMIC_RELAXED);  // the pool updates the record as it runs
}

}  // namespace

PoolStats::PoolStats(int aggressive, int poolIndex) : aggressive(aggressive), poolIndex(poolIndex) {}

// pool_ and config_ are references to the table's own slots, so a pointer entered there after
// construction is still seen.
PoolStats4X::PoolStats4X(int aggressive, int poolIndex)
    : PoolStats(aggressive, poolIndex),
      pool_(poolTable[poolIndex].pool),
      config_(poolTable[poolIndex].config),
      stats_(VRTP_GetPoolStats(pool_)) {}

VRTP_PoolStats* PoolStats4X::record() {
    if (!stats_) {
        stats_ = VRTP_GetPoolStats(pool_);
    }
    return stats_;
}

int PoolStats4X::get_poolMaxThreads() {
    return config_ ? config_->maxThreads : 0;
}

int PoolStats4X::get_poolFreeThreads() {
    VRTP_PoolStats* stats = record();
    return stats ? readWord(stats->freeThreads) : 0;
}

int PoolStats4X::get_poolThreadCount() {
    VRTP_PoolStats* stats = record();
    return stats ? readWord(stats->threadCount) : 0;
}

int PoolStats4X::get_queuedThreads() {
    VRTP_PoolStats* stats = record();
    return stats ? readWord(stats->queued) : 0;
}

int FindPoolByName(const char* name) {
    if (!name) {
        return -1;
    }
    for (int i = 0; i < POOL_TABLE_SIZE; ++i) {
        if (poolTable[i].name && strcasecmp(poolTable[i].name, name) == 0) {
            return i;
        }
    }
    return -1;
}
