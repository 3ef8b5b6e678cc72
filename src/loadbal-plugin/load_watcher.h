// The watcher thread: polls a pool view and drives the load balancer's
// high and low commands.
#pragma once

#include "loadbal-plugin/loadbal_settings.h"

class PoolStats;

/// One watcher's own state: its settings, its view and whether it last reduced the load.
struct Watcher {
    LoadbalSettings settings;
    PoolStats* view = nullptr;
    bool loadReduced = false;
};

/// Starts event commands; the real one forks, tests record.
class EventSpawner {
public:
    virtual ~EventSpawner() = default;
    /// false (errno set) when the command could not be started.
    virtual bool spawn(const char* path, const char* command, const char* arguments) = 0;
};

/// Runs the low command and logs it; false when it could not be started.
bool reduceLoad(const LoadbalSettings& settings, EventSpawner& spawner);
/// Runs the high command and logs it; false when it could not be started.
bool increaseLoad(const LoadbalSettings& settings, EventSpawner& spawner);

/// The low test: true when the pool looks busy.
bool lowTestHolds(bool aggressive, int lowThreshold, int freeThreads, int threadCount, int queued);
/// The high test: true when the pool looks free again.
bool highTestHolds(bool aggressive, int highThreshold, int freeThreads, int threadCount, int queued);

/// One poll: the low command whenever the low test holds, then the high
/// command when the high test holds and the load is reduced. The flag changes
/// only when its command was started.
void pollOnce(Watcher& watcher, EventSpawner& spawner);

/// The watcher thread's body (argument: its Watcher); it never returns.
void watchThreadPool(void* watcher);
