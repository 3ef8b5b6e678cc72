/*
 * Calls the plug-in's Init functions with parameter blocks and checks the log lines and the
 * settings handed to the watcher. A replaced starter collects each watcher instead of running a
 * thread, so the settings can be read without polls going on. Settings last from one call to the
 * next: a rejected number falls back to the value of an earlier call, and several cases therefore
 * call Init more than once in a fixed order. The first log line names the pool, except when the
 * ThreadPool parameter names entry 0.
 */
#include "loadbal-plugin/load_watcher.h"
#include "loadbal-plugin/loadbal_init.h"
#include "loadbal-plugin/pool_view.h"
#include "loadbal-plugin/watcher_start.h"

#include "webcore/error_log.h"
#include "webcore/pool_table.h"

#include "log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using loadbaltest::captureLog;
using loadbaltest::logLines;

// The watchers handed over so far, in call order. Nothing here empties the list, so a case that
// expects a certain count needs a process in which no other case has started a watcher.
std::vector<Watcher*> started;
bool startFails = false;

// Stands in for the thread start. Returning false plays a failed start, and the watcher is then
// not noted.
bool recordStart(Watcher* watcher) {
    if (startFails) {
        return false;
    }
    started.push_back(watcher);
    return true;
}

class InitCall : public ::testing::Test {
protected:
    void SetUp() override {
        webcore_set_log_sink(captureLog, nullptr);
        setWatcherStarter(recordStart);
        // Entry 0 is the pool watched by default. The second name sits at 2, so a lookup that
        // found it cannot be confused with the default.
        poolTable[0].name = "default";
        poolTable[2].name = "search";
    }

    /// Calls the Init function with the pairs; returns the log lines it wrote.
    std::vector<std::string> init(const std::vector<std::pair<const char*, const char*>>& pairs,
                                  int (*function)(pblock*, void*, void*) = init_loadbal) {
        // Without this the result would also hold the lines of earlier calls, and the indexes used
        // by the cases would be off.
        logLines.clear();
        pblock* block = INTpblock_create(static_cast<int>(pairs.size()));
        for (const auto& [name, value] : pairs) {
            INTpblock_nvinsert(name, value, block);
        }
        // Init returns 0 even when the watcher could not be started; such a failure shows only in
        // the log.
        EXPECT_EQ(0, function(block, nullptr, nullptr));
        // The block is gone before the caller looks at the settings, so what the watcher keeps
        // must not point into it.
        INTpblock_free(block);
        return logLines;
    }
};

}  // namespace

// The default arguments "low" and "high" are in force but get no log line, so they are checked in
// the settings instead.
TEST_F(InitCall, DefaultsAndTheirLogLines) {
    EXPECT_EQ((std::vector<std::string>{
                  "6 Load balancer plugin watching default thread pool",
                  "6 Load balancer plugin aggressive setting is FALSE",
                  "6 Load balancer plugin poll time set to 2000",
                  "6 Load balancer plugin HighThreshold set to 4096",
                  "6 Load balancer plugin LowThreshold set to 1",
                  "0 Load balancer plugin event executable path not set, using default: perl",
                  "6 Load balancer plugin low command set to CmdLow.pl",
                  "6 Load balancer plugin high command set to CmdHigh.pl",
              }),
              init({}));
    ASSERT_EQ(1u, started.size());
    const LoadbalSettings& settings = started[0]->settings;
    EXPECT_EQ("perl", settings.eventExePath);
    EXPECT_EQ("low", settings.argsLow);
    EXPECT_EQ("high", settings.argsHigh);
    EXPECT_EQ(0, started[0]->view->poolIndex);
    EXPECT_EQ(0, started[0]->view->aggressive);
    EXPECT_FALSE(started[0]->loadReduced);
}

// Shows how values are read. " +500ms" gives 500, as a leading blank, a sign and trailing letters
// are accepted; "letters" gives 0, which is valid for a threshold; 99999999999 does not fit an int
// and becomes 2147483647. The path with %s%n must appear unchanged, so it may not be used as a
// format. An empty string counts as a value and does not bring the default back.
TEST_F(InitCall, EveryParameterAndItsLogLine) {
    EXPECT_EQ((std::vector<std::string>{
                  "6 Resonate plugin watching thread pool SEARCH",
                  "6 Resonate plugin aggressive setting is TRUE",
                  "6 Resonate plugin poll time set to 500",
                  "6 Resonate plugin HighThreshold set to 0",
                  "6 Resonate plugin LowThreshold set to 2147483647",
                  "6 Resonate plugin event executable path set to /opt/lb/%s%n",
                  "6 Resonate plugin low command set to ",
                  "6 Resonate plugin arguments for low command set to a  b",
                  "6 Resonate plugin high command set to up.pl",
                  "6 Resonate plugin arguments for high command set to ",
              }),
              init({{"ThreadPool", "SEARCH"},
                    {"Aggressive", "true"},
                    {"PollTime", " +500ms"},
                    {"HighThreshold", "letters"},
                    {"LowThreshold", "99999999999"},
                    {"EventExePath", "/opt/lb/%s%n"},
                    {"CmdLow", ""},
                    {"ArgsLow", "a  b"},
                    {"CmdHigh", "up.pl"},
                    {"ArgsHigh", ""}},
                   init_resonate));
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ(2, started[0]->view->poolIndex);
    EXPECT_EQ(1, started[0]->view->aggressive);
}

// A poll time must be above 0, while a threshold may be 0. So "0" leaves PollTime at 750 and "-1"
// leaves HighThreshold at 9, but "x" reads as 0 and is taken for LowThreshold. "yes" does not
// switch aggressive on.
TEST_F(InitCall, RejectedNumbersKeepTheValueOfTheCallBefore) {
    init({{"PollTime", "750"}, {"HighThreshold", "9"}});
    std::vector<std::string> lines =
        init({{"PollTime", "0"}, {"HighThreshold", "-1"}, {"LowThreshold", "x"}, {"Aggressive", "yes"}});
    EXPECT_EQ("6 Load balancer plugin aggressive setting is FALSE", lines[1]);
    EXPECT_EQ("6 Load balancer plugin poll time set to 750", lines[2]);
    EXPECT_EQ("6 Load balancer plugin HighThreshold set to 9", lines[3]);
    EXPECT_EQ("6 Load balancer plugin LowThreshold set to 0", lines[4]);
    // -3 is refused, and the 0 that stays is the one accepted from "x" in the call before.
    init({{"LowThreshold", "-3"}});
    EXPECT_EQ(0, started.back()->settings.lowThreshold);
    for (const char* pollTime : {"-5", "letters"}) {
        init({{"PollTime", pollTime}});
        EXPECT_EQ(750, started.back()->settings.pollTime) << pollTime;
    }
}

// The second call changes the lasting settings while the first watcher exists. That watcher has to
// hold its own copy, or its poll time would turn into 900.
TEST_F(InitCall, EachWatcherKeepsTheSettingsItStartedWith) {
    init({{"PollTime", "750"}, {"ArgsLow", "first"}});
    init({{"PollTime", "900"}, {"ArgsLow", "second"}, {"ThreadPool", "search"}});
    ASSERT_EQ(2u, started.size());
    EXPECT_EQ(750, started[0]->settings.pollTime);
    EXPECT_EQ("first", started[0]->settings.argsLow);
    EXPECT_EQ(0, started[0]->view->poolIndex);
    EXPECT_EQ(900, started[1]->settings.pollTime);
    EXPECT_EQ(2, started[1]->view->poolIndex);
}

// "Default" matches entry 0 regardless of case, and the log then starts with the aggressive
// setting. An unknown name is reported and entry 0 is watched in its place.
TEST_F(InitCall, ThreadPoolInEntryZeroOrUnknown) {
    std::vector<std::string> lines = init({{"ThreadPool", "Default"}});
    EXPECT_EQ("6 Load balancer plugin aggressive setting is FALSE", lines[0]);  // no "watching" line
    lines = init({{"ThreadPool", "nosuchpool"}});
    EXPECT_EQ("0 Load balancer plugin thread pool nosuchpool not found, watching default thread pool", lines[0]);
    EXPECT_EQ(0, started.back()->view->poolIndex);
}

// The settings of a call take effect for later calls only once its watcher has started. The 750 of
// the failed call is dropped, so the next call without parameters gets 2000 again.
TEST_F(InitCall, AFailedThreadStartIsLoggedAndChangesNothing) {
    startFails = true;
    std::vector<std::string> lines = init({{"PollTime", "750"}});
    EXPECT_EQ("3 Load balancer plugin could not start its watcher thread", lines.back());
    startFails = false;
    init({});
    // The failed start added nothing to the list; the one entry belongs to the second call.
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ(2000, started[0]->settings.pollTime);
}

// The display name is part of what lasts: init_loadbal does not set it back after init_resonate
// has changed it.
TEST_F(InitCall, ResonateNameStaysForLaterCalls) {
    init({}, init_resonate);
    std::vector<std::string> lines = init({});
    EXPECT_EQ("6 Resonate plugin watching default thread pool", lines[0]);
}
