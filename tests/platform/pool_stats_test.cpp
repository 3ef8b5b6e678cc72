/*
 * Checks when a thread pool's statistics become visible, and the memory layout that lets them and
 * a pool's configuration be read as plain ints.
 */
#include "threadpool/pool_stats.h"
#include "webcore/pool_table.h"

#include <gtest/gtest.h>

TEST(PoolStats, NoRecordUntilThePoolPublishesOneThenLiveValues) {
    VRTP_Pool* pool = VRTP_CreatePool();
    VRTP_SetPoolStats(pool, 3, 5, 8);
    EXPECT_EQ(nullptr, VRTP_GetPoolStats(pool));
    VRTP_PublishPoolStats(pool);
    VRTP_PoolStats* stats = VRTP_GetPoolStats(pool);
    ASSERT_NE(nullptr, stats);
    EXPECT_EQ(3, stats->queued);
    // The record fetched earlier must show the new numbers without another publish or lookup.
    VRTP_SetPoolStats(pool, 1, 7, 9);
    const int* words = reinterpret_cast<const int*>(stats);
    // The positions are fixed: the three values set above lie in words 0, 2 and 3.
    EXPECT_EQ(1, words[0]);
    EXPECT_EQ(7, words[2]);
    EXPECT_EQ(9, words[3]);
    EXPECT_EQ(nullptr, VRTP_GetPoolStats(nullptr));
    VRTP_DestroyPool(pool);
}

TEST(PoolTable, StartsEmptyAndTheConfigurationsThirdWordIsTheMaximum) {
    for (const pool_table_entry& entry : poolTable) {
        EXPECT_EQ(nullptr, entry.name);
    }
    pool_config config{1, 100, 64, 0};
    EXPECT_EQ(64, reinterpret_cast<const int*>(&config)[2]);
}
