// The table of the server's thread pools.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct VRTP_Pool;

/// A pool's configuration; its third word is the maximum thread count.
typedef struct pool_config {
    int minThreads;
    int queueSize;
    int maxThreads;
    int stackSize;
} pool_config;

typedef struct pool_table_entry {
    const char* name;         ///< NULL for an empty slot
    struct VRTP_Pool* pool;   ///< handle for VRTP_GetPoolStats
    pool_config* config;
} pool_table_entry;

enum { POOL_TABLE_SIZE = 10 };

/// The server fills it at start-up (tests set it directly).
extern pool_table_entry poolTable[POOL_TABLE_SIZE];

#ifdef __cplusplus
}
#endif
