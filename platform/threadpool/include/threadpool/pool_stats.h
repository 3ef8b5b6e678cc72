// Live statistics of the server's thread pools.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VRTP_Pool VRTP_Pool;

/// One pool's statistics, updated in place while the pool runs: readers keep
/// the pointer and read the words again on each use (atomically: the pool
/// stores them with atomic stores).
typedef struct VRTP_PoolStats {
    int queued;        ///< word 0: requests waiting for a thread
    int peakQueued;    ///< word 1
    int freeThreads;   ///< word 2
    int threadCount;   ///< word 3
} VRTP_PoolStats;

/// The pool's live statistics record, or NULL while the pool publishes none.
VRTP_PoolStats* VRTP_GetPoolStats(VRTP_Pool* pool);

/// What the server's pool code does (tests drive pools with these).
/// A new pool that publishes no statistics yet; NULL when memory ran out.
VRTP_Pool* VRTP_CreatePool(void);
/// Makes the record visible to VRTP_GetPoolStats.
void VRTP_PublishPoolStats(VRTP_Pool* pool);
/// Stores new counts into the record (published or not).
void VRTP_SetPoolStats(VRTP_Pool* pool, int queued, int freeThreads, int threadCount);
/// Frees the pool; no reader may hold its record any more.
void VRTP_DestroyPool(VRTP_Pool* pool);

#ifdef __cplusplus
}
#endif
