/*
 * Tests a string hash table that copies its keys, grows by doubling and keeps the first value
 * given for a key. add() answers 1 for a new entry, 0 for a key already present and -1 on failure,
 * and the tests follow each answer with find(), count() or capacity() to see that the table agrees
 * with it. CollidingHash replaces the hash function to force long chains.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "webadmin-native/search_string_hash.h"

// The pool test asks for an impossible block: the sanitizer's allocator must
// answer NULL as the C library does, not end the program.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

/// Every key in one bucket, so chains are long.
class CollidingHash : public SimpleStringHash {
public:
    using SimpleStringHash::SimpleStringHash;
    unsigned long keyHash(const void*) const override { return 7; }
};

TEST(HashTable, FirstValueOfAKeyWins) {
    SimpleStringHash table(8, 4);
    char dir[] = "/srv/docs";
    EXPECT_EQ(table.add(dir, "/"), 1);
    dir[1] = 'x';  // the table holds its own copy of the key
    EXPECT_EQ(table.add("/srv/docs", "/other"), 0);
    EXPECT_STREQ(table.find("/srv/docs"), "/");
    EXPECT_EQ(table.find("/xrv/docs"), nullptr);
    EXPECT_EQ(table.count(), 1u);
}

TEST(HashTable, TheEntryAboveTheCapacityDoublesIt) {
    SimpleStringHash table(4, 3);
    for (const char* key : {"a", "b", "c", "d"}) {
        ASSERT_EQ(table.add(key, key), 1);
    }
    // Four entries fill the four buckets without growth; the fifth brings the table to eight.
    EXPECT_EQ(table.capacity(), 4u);
    ASSERT_EQ(table.add("e", "e"), 1);
    EXPECT_EQ(table.capacity(), 8u);
    EXPECT_EQ(table.count(), 5u);
}

TEST(HashTable, EveryEntryIsFoundAfterResizesAndCollisions) {
    SimpleStringHash spread(1, 2);
    CollidingHash colliding(1, 2);
    for (SimpleStringHash* table : {&spread, static_cast<SimpleStringHash*>(&colliding)}) {
        std::vector<std::string> keys;
        for (int i = 0; i < 100; ++i) {
            keys.push_back("/dir/" + std::to_string(i));
            // The value is built in a temporary string that is gone after this statement. keep()
            // returns a copy that stays valid for the find() calls below.
            ASSERT_EQ(table->add(keys.back().c_str(), table->keep("uri" + std::to_string(i))), 1);
        }
        // Doubling from 1 passes 64 at the 65th entry and stops at 128, which holds all 100.
        EXPECT_EQ(table->capacity(), 128u);
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(std::string(table->find(keys[i].c_str())), "uri" + std::to_string(i));
            EXPECT_EQ(table->add(keys[i].c_str(), "again"), 0);
        }
    }
}

TEST(HashTable, AZeroCapacityOrBlockIsRefused) {
    SimpleStringHash noBuckets(0, 4);
    SimpleStringHash noEntries(4, 0);
    for (SimpleStringHash* table : {&noBuckets, &noEntries}) {
        EXPECT_EQ(table->capacity(), 0u);
        // A zero in either argument leaves a table without capacity, so hash() has to answer 0
        // without reducing by a bucket count.
        EXPECT_EQ(table->hash("key"), 0u);
        EXPECT_EQ(table->add("key", "value"), -1);
        EXPECT_EQ(table->find("key"), nullptr);
        EXPECT_EQ(table->count(), 0u);
    }
}

TEST(HashTable, AFailedPoolAllocationFailsTheInsert) {
    // The constructor accepts the block size; the failure shows at the first insert, which must
    // leave no half-made entry.
    SimpleStringHash table(4, ULONG_MAX / 4);
    EXPECT_EQ(table.add("key", "value"), -1);
    EXPECT_EQ(table.find("key"), nullptr);
    EXPECT_EQ(table.count(), 0u);
}

}  // namespace
