/*
 * Runs single polls of a watcher against made-up pool statistics and compares the commands, log
 * lines and flag that result; no thread or process is started. A fake pool supplies the numbers,
 * and a fake spawner notes each command and can pretend to fail. The flag loadReduced links one
 * poll to the next: a successful low command sets it, and a successful high command, which is
 * tried only while it is set, clears it. The last tests read real pool records through the table,
 * including one that is published late.
 */
#include "loadbal-plugin/load_watcher.h"
#include "loadbal-plugin/pool_view.h"

#include "threadpool/pool_stats.h"
#include "webcore/error_log.h"
#include "webcore/pool_table.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using loadbaltest::captureLog;
using loadbaltest::logLines;

// Supplies fixed numbers in place of a live pool. The maximum is 0 throughout, so the expected
// decisions rest on the other three values.
class FixedPool : public PoolStats {
public:
    FixedPool(int aggressive, int freeThreads, int threadCount, int queued)
        : PoolStats(aggressive, 0), free_(freeThreads), count_(threadCount), queued_(queued) {}
    int get_poolMaxThreads() override { return 0; }
    int get_poolFreeThreads() override { return free_; }
    int get_poolThreadCount() override { return count_; }
    int get_queuedThreads() override { return queued_; }

private:
    int free_, count_, queued_;
};

// Notes the call before it reports failure, so attempts that fail are listed as well.
class RecordingSpawner : public EventSpawner {
public:
    bool spawn(const char* path, const char* command, const char* arguments) override {
        calls.push_back(std::string(path) + " " + command + " " + arguments);
        // The watcher puts the text for errno in its log line, so a failing call needs a known
        // value here.
        errno = EAGAIN;
        return !failing;
    }
    std::vector<std::string> calls;
    bool failing = false;
};

// One row of the decision table: the settings and statistics before a poll, then the commands and
// the flag expected after it.
struct PollCase {
    bool aggressive;
    int low, high;
    int freeThreads, threadCount, queued;
    bool reducedBefore;
    const char* commands;  ///< "low", "high", "low high" or ""
    bool reducedAfter;
};

/// A watcher with the Init defaults over the view.
Watcher watcherOver(PoolStats& view) {
    Watcher watcher;
    watcher.settings.eventExePath = "perl";
    watcher.settings.argsLow = "low";
    watcher.settings.argsHigh = "high";
    // The watcher keeps only the address, so the view has to outlive it.
    watcher.view = &view;
    return watcher;
}

std::string join(const std::vector<std::string>& calls) {
    std::string joined;
    for (const std::string& call : calls) {
        // Only the command name is looked at; a call without CmdLow counts as high.
        std::string which = call.find("CmdLow") != std::string::npos ? "low" : "high";
        joined += (joined.empty() ? "" : " ") + which;
    }
    return joined;
}

}  // namespace

TEST(PollDecision, FollowsTheTestsAndTheLoadReducedFlag) {
    // Without aggressive, the queue decides. At 12 queued, LowThreshold 10 is reached and low
    // runs, but 12 is above HighThreshold 2, so the flag stays set; at 2 queued high runs if the
    // flag is set and nothing runs if it is not. With aggressive, the thread numbers decide: for
    // LowThreshold 5, 4 threads run low and 6 do not, and for HighThreshold 2, 3 free threads hold
    // high back and 2 let it run.
    const PollCase cases[] = {
        // initial settings: 3 queued runs low, then high in the same poll
        {false, 1, 4096, 0, 0, 3, false, "low high", false},
        {false, 1, 4096, 0, 0, 0, false, "", false},
        // LowThreshold 10, HighThreshold 2: a long queue runs low on every poll
        {false, 10, 2, 0, 0, 12, false, "low", true},
        {false, 10, 2, 0, 0, 12, true, "low", true},
        {false, 10, 2, 0, 0, 2, true, "high", false},
        {false, 10, 2, 0, 0, 2, false, "", false},
        {false, 0, 2, 0, 0, 0, false, "low high", false},
        // aggressive: LowThreshold 5 with 4 threads and 5 free gives d = 0
        {true, 5, 4096, 5, 4, 0, false, "low high", false},
        {true, 5, 4096, 5, 6, 0, false, "", false},
        {true, 5, 2, 3, 6, 0, true, "", true},
        {true, 5, 2, 2, 6, 0, true, "high", false},
        // a pool without statistics reads as zeros: both aggressive tests hold
        {true, 1, 4096, 0, 0, 0, false, "low high", false},
    };
    for (const PollCase& c : cases) {
        FixedPool pool(c.aggressive, c.freeThreads, c.threadCount, c.queued);
        // A new watcher and spawner for each row keep the flag and the calls of one row out of the
        // next.
        Watcher watcher = watcherOver(pool);
        watcher.settings.lowThreshold = c.low;
        watcher.settings.highThreshold = c.high;
        watcher.loadReduced = c.reducedBefore;
        RecordingSpawner spawner;
        pollOnce(watcher, spawner);
        SCOPED_TRACE(testing::Message() << "aggressive " << c.aggressive << " L " << c.low << " H " << c.high
                                        << " free " << c.freeThreads << " count " << c.threadCount << " queued "
                                        << c.queued << " reduced " << c.reducedBefore);
        EXPECT_EQ(c.commands, join(spawner.calls));
        EXPECT_EQ(c.reducedAfter, watcher.loadReduced);
    }
}

TEST(PollDecision, CommandsAndTheirLogLines) {
    webcore_set_log_sink(captureLog, nullptr);
    // Three queued requests satisfy both default thresholds, so a single poll gives both commands
    // and both messages, low first.
    FixedPool pool(false, 0, 0, 3);
    Watcher watcher = watcherOver(pool);
    watcher.settings.displayName = "Resonate";
    RecordingSpawner spawner;
    pollOnce(watcher, spawner);
    EXPECT_EQ((std::vector<std::string>{"perl CmdLow.pl low", "perl CmdHigh.pl high"}), spawner.calls);
    EXPECT_EQ((std::vector<std::string>{"6 Resonate plugin reducing load.", "6 Resonate plugin increasing load."}),
              logLines);
}

// A failed start must leave the flag as it was, in both directions. Had a failed low command set
// it, a later poll would run high for a reduction that never took place.
TEST(PollDecision, ACommandThatCannotStartIsLoggedAndLeavesTheFlag) {
    webcore_set_log_sink(captureLog, nullptr);
    FixedPool pool(false, 0, 0, 12);
    Watcher watcher = watcherOver(pool);
    watcher.settings.lowThreshold = 10;
    watcher.settings.highThreshold = 2;
    watcher.settings.eventExePath = "/opt/lb/event";
    RecordingSpawner spawner;
    spawner.failing = true;
    pollOnce(watcher, spawner);
    EXPECT_FALSE(watcher.loadReduced);
    EXPECT_EQ((std::vector<std::string>{
                  "3 Load balancer plugin could not start /opt/lb/event: Resource temporarily unavailable"}),
              logLines);

    // Now the flag is set and the queue empty, so high is due and fails. The flag stays set, which
    // lets a later poll try again.
    FixedPool idle(false, 0, 0, 0);
    watcher.view = &idle;
    watcher.loadReduced = true;
    pollOnce(watcher, spawner);
    EXPECT_TRUE(watcher.loadReduced);
}

TEST(PoolView, ReadsTheLiveRecordAndLooksUpAMissingOneAgain) {
    VRTP_Pool* pool = VRTP_CreatePool();
    pool_config config{1, 100, 64, 0};
    poolTable[3] = pool_table_entry{"fast", pool, &config};
    // The view is made before the pool has published anything, so it cannot settle for the record
    // it finds at this point.
    PoolStats4X view(1, 3);
    EXPECT_EQ(1, view.aggressive);
    EXPECT_EQ(3, view.poolIndex);
    // The maximum comes from the configuration, whose third value is 64, and is readable before
    // the statistics are published.
    EXPECT_EQ(64, view.get_poolMaxThreads());
    VRTP_SetPoolStats(pool, 7, 2, 9);
    EXPECT_EQ(0, view.get_queuedThreads());  // not published yet
    VRTP_PublishPoolStats(pool);
    EXPECT_EQ(7, view.get_queuedThreads());
    EXPECT_EQ(2, view.get_poolFreeThreads());
    EXPECT_EQ(9, view.get_poolThreadCount());
    // A change after publishing shows up without a second publish, because the view reads the
    // record itself and not a copy.
    VRTP_SetPoolStats(pool, 1, 8, 9);
    EXPECT_EQ(1, view.get_queuedThreads());
    EXPECT_EQ(8, view.get_poolFreeThreads());
}

TEST(PoolView, FindPoolByNameIgnoresCaseAndEmptySlots) {
    poolTable[0].name = "default";
    poolTable[4].name = "Fast";
    poolTable[6].name = "fast";
    // Slots 4 and 6 both match, and the lower index wins.
    EXPECT_EQ(4, FindPoolByName("FAST"));
    EXPECT_EQ(0, FindPoolByName("Default"));
    // Both an unknown name and a null one give -1, which cannot be mistaken for index 0, a valid
    // slot.
    EXPECT_EQ(-1, FindPoolByName("slow"));
    EXPECT_EQ(-1, FindPoolByName(nullptr));
}
