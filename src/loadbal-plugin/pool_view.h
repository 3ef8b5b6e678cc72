// Views of one of the web server's thread pools, as the watcher reads them.
#pragma once

#include "threadpool/pool_stats.h"
#include "webcore/pool_table.h"

/// An abstract view of one thread pool.
class PoolStats {
public:
    PoolStats(int aggressive, int poolIndex);

    virtual int get_poolMaxThreads() = 0;
    virtual int get_poolFreeThreads() = 0;
    virtual int get_poolThreadCount() = 0;
    virtual int get_queuedThreads() = 0;

    int aggressive;  ///< 0 or 1: the aggressive tests
    int poolIndex;   ///< entry of poolTable

protected:
    // Views live for the life of the process and are never deleted through the base.
    ~PoolStats() = default;
};

/// The view over a pool of the server's own pool table. Every call reads the
/// live statistics record; a record that the pool does not publish yet is
/// asked for again on the next call, and reads as 0 until then.
class PoolStats4X final : public PoolStats {
public:
    PoolStats4X(int aggressive, int poolIndex);

    int get_poolMaxThreads() override;
    int get_poolFreeThreads() override;
    int get_poolThreadCount() override;
    int get_queuedThreads() override;

private:
    /// The statistics record, looked up when it is not there yet.
    VRTP_PoolStats* record();

    VRTP_Pool*& pool_;
    pool_config*& config_;
    VRTP_PoolStats* stats_;
};

/// The first poolTable index (0 to 9) whose name equals name ignoring case, or -1.
int FindPoolByName(const char* name);
