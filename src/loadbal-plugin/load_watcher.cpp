/*
 * Polls a thread pool's counters, starting one command when the low test holds and another when
 * the high test holds after that. watchThreadPool repeats pollOnce, which puts one set of readings
 * through both tests and calls reduceLoad or increaseLoad. The watcher's loadReduced flag links
 * the polls: a started low command sets it, and only then can the high command run. Commands go
 * through an EventSpawner, so the polling logic does not depend on how they are started.
 */
#include "loadbal-plugin/load_watcher.h"

#include "loadbal-plugin/event_command.h"
#include "loadbal-plugin/pool_view.h"
#include "webcore/error_log.h"
#include "webcore/systhread.h"

#include <cerrno>
#include <cstring>

namespace {

class ChildSpawner : public EventSpawner {
public:
    bool spawn(const char* path, const char* command, const char* arguments) override {
        return spawnEventCommand(path, command, arguments) > 0;
    }
};

// doneLine is used as a format and must take exactly one string, the display name. The failure
// line relies on errno as spawn left it.
bool runCommand(const LoadbalSettings& settings, EventSpawner& spawner, const std::string& command,
                const std::string& arguments, const char* doneLine) {
    if (!spawner.spawn(settings.eventExePath.c_str(), command.c_str(), arguments.c_str())) {
        INTlog_ereport(LOG_FAILURE, "%s plugin could not start %s: %s", settings.displayName.c_str(),
                       settings.eventExePath.c_str(), strerrordesc_np(errno));
        return false;
    }
    INTlog_ereport(LOG_INFORM, doneLine, settings.displayName.c_str());
    return true;
}

}  // namespace

bool reduceLoad(const LoadbalSettings& settings, EventSpawner& spawner) {
    return runCommand(settings, spawner, settings.cmdLow, settings.argsLow, "%s plugin reducing load.");
}

bool increaseLoad(const LoadbalSettings& settings, EventSpawner& spawner) {
    return runCommand(settings, spawner, settings.cmdHigh, settings.argsHigh, "%s plugin increasing load.");
}

// Without aggressive the queue decides: at threshold 5, five queued requests hold and four do not.
// With aggressive, a pool of more threads than the threshold never holds. The subtraction is done
// in long long so that extreme int values cannot overflow.
bool lowTestHolds(bool aggressive, int lowThreshold, int freeThreads, int threadCount, int queued) {
    long long d;
    if (aggressive) {
        d = lowThreshold < threadCount ? -1 : static_cast<long long>(lowThreshold) - freeThreads;
    } else {
        d = static_cast<long long>(queued) - lowThreshold;
    }
    return d >= 0;
}

// Without aggressive this holds while the queue is no longer than the threshold: at 2, two queued
// requests hold and three do not.
bool highTestHolds(bool aggressive, int highThreshold, int freeThreads, int threadCount, int queued) {
    long long e;
    if (aggressive) {
        e = highThreshold >= threadCount ? 0 : static_cast<long long>(freeThreads) - highThreshold;
    } else {
        e = static_cast<long long>(queued) - highThreshold;
    }
    return e <= 0;
}

void pollOnce(Watcher& watcher, EventSpawner& spawner) {
    PoolStats& view = *watcher.view;
    bool aggressive = view.aggressive != 0;
    // The counters are read once, so both tests judge the same numbers although a command may be
    // started between them.
    int freeThreads = view.get_poolFreeThreads();
    int threadCount = view.get_poolThreadCount();
    int queued = view.get_queuedThreads();
    const LoadbalSettings& settings = watcher.settings;
    if (lowTestHolds(aggressive, settings.lowThreshold, freeThreads, threadCount, queued) &&
        reduceLoad(settings, spawner)) {
        watcher.loadReduced = true;
    }
    // A flag set just above already counts here. Without aggressive, a low threshold of 5, a high
    // one of 10 and 7 queued requests start both commands in one poll. A failed start leaves the
    // flag as it was, so the next poll can try again.
    if (watcher.loadReduced &&
        highTestHolds(aggressive, settings.highThreshold, freeThreads, threadCount, queued) &&
        increaseLoad(settings, spawner)) {
        watcher.loadReduced = false;
    }
}

void watchThreadPool(void* argument) {
    Watcher& watcher = *static_cast<Watcher*>(argument);
    ChildSpawner spawner;
    for (;;) {
        // Children that exited since the last round are collected first; otherwise they would pile
        // up as zombies for as long as the server runs.
        reapEventCommands();
        pollOnce(watcher, spawner);
        INTsysthread_sleep(watcher.settings.pollTime);
    }
}
