/*
 * Checks parameter blocks, the property lists made from them, and two hooks that replace the
 * server's log output and its sleeping. The hooks belong to the whole process, so each test that
 * installs one removes it again by passing null.
 */
#include "webcore/error_log.h"
#include "webcore/pblock.h"
#include "webcore/plist.h"
#include "webcore/systhread.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(ParameterBlock, FindsTheFirstValueAndKeepsItsPointerWhileMorePairsArrive) {
    pblock* block = INTpblock_create(1);
    ASSERT_EQ(0, INTpblock_nvinsert("dtd", "stats.dtd", block));
    ASSERT_EQ(0, INTpblock_nvinsert("dtd", "second", block));
    // The pointer is taken before a hundred more pairs arrive and must stay valid, so growth may
    // not move the stored values. The block was created with size 1, which is therefore no limit.
    char* value = INTpblock_findval("dtd", block);
    for (int i = 0; i < 100; ++i) {
        INTpblock_nvinsert(("name" + std::to_string(i)).c_str(), "a value long enough to need its own memory", block);
    }
    EXPECT_STREQ("stats.dtd", value);
    EXPECT_EQ(value, INTpblock_findval("dtd", block));
    EXPECT_EQ(nullptr, INTpblock_findval("DTD", block));
    EXPECT_EQ(-1, INTpblock_nvinsert("name", nullptr, block));
    INTpblock_free(block);
}

TEST(ParameterBlock, PropertyListHoldsCopiesOfThePairs) {
    pblock* block = INTpblock_create(2);
    INTpblock_nvinsert("thread", "disable", block);
    INTpblock_nvinsert("dtd", "x.dtd", block);
    PList_t list = param_Add_PBlock(0, 0, block);
    // Freed before the lookups, so the list can answer only from copies of its own.
    INTpblock_free(block);
    EXPECT_STREQ("disable", PListFindValue(list, "thread"));
    EXPECT_STREQ("x.dtd", PListFindValue(list, "dtd"));
    EXPECT_EQ(nullptr, PListFindValue(list, "other"));
    PListDestroy(list);
}

namespace {

std::vector<std::pair<int, std::string>> captured;

void capture(int degree, const char* line, void*) {
    captured.emplace_back(degree, line);
}

// Adds up the requested milliseconds in the int behind data instead of waiting.
void countSleep(int ms, void* data) {
    *static_cast<int*>(data) += ms;
}

}  // namespace

TEST(ErrorLog, HandsFormattedLinesWithTheirDegreeToTheSink) {
    webcore_set_log_sink(capture, nullptr);
    INTlog_ereport(LOG_INFORM, "%s plugin poll time set to %d", "Load balancer", 2000);
    // The percent sign arrives as an argument, not in the format, and must come through unchanged.
    INTlog_ereport(LOG_WARN, "%s", "100% sure");
    webcore_set_log_sink(nullptr, nullptr);
    ASSERT_EQ(2u, captured.size());
    // The sink gets the numeric degree: 6 for LOG_INFORM and 0 for LOG_WARN.
    EXPECT_EQ(6, captured[0].first);
    EXPECT_EQ("Load balancer plugin poll time set to 2000", captured[0].second);
    EXPECT_EQ(0, captured[1].first);
    EXPECT_EQ("100% sure", captured[1].second);
}

TEST(ThreadSleep, GoesThroughTheHookUntilItIsRemoved) {
    int slept = 0;
    webcore_set_sleep_hook(countSleep, &slept);
    INTsysthread_sleep(2000);
    INTsysthread_sleep(5);
    webcore_set_sleep_hook(nullptr, nullptr);
    // With the hook gone this call no longer counts, so the sum stays 2000 + 5 = 2005.
    INTsysthread_sleep(1);
    EXPECT_EQ(2005, slept);
}
