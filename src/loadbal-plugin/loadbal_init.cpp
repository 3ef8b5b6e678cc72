/*
 * Turns an Init call into a running watcher thread. init_loadbal copies the process-wide settings,
 * lets the parameters change the copy, builds the pool view and passes the watcher to the starter.
 * Only after a successful start does the copy become the basis for later calls, and the watcher
 * and view are kept for good. One mutex guards the settings, the starter and the list, so Init
 * calls take turns.
 */
#include "loadbal-plugin/loadbal_init.h"

#include "loadbal-plugin/load_watcher.h"
#include "loadbal-plugin/pool_view.h"
#include "loadbal-plugin/watcher_start.h"
#include "webcore/error_log.h"

#include <memory>
#include <mutex>
#include <prthread.h>
#include <vector>

namespace {

// The thread is unjoinable because watchThreadPool never returns; as a system thread it does not
// hold up NSPR's cleanup. A stack size of 0 leaves the size to NSPR.
bool startNsprThread(Watcher* watcher) {
    PRThread* thread = PR_CreateThread(PR_SYSTEM_THREAD, watchThreadPool, watcher, PR_PRIORITY_NORMAL,
                                       PR_GLOBAL_THREAD, PR_UNJOINABLE_THREAD, 0);
    return thread != nullptr;
}

std::mutex initMutex;
WatcherStarter startWatcher = startNsprThread;
/// What the next Init call starts from: the values the last started watcher took.
LoadbalSettings processSettings;
/// A running watcher and the view it reads.
struct RunningWatcher {
    std::unique_ptr<Watcher> watcher;
    std::unique_ptr<PoolStats4X> view;
};

/// Never destroyed: the watcher threads read their state until the process ends.
std::vector<RunningWatcher>& runningWatchers() {
    static auto* running = new std::vector<RunningWatcher>;
    return *running;
}

}  // namespace

// A null starter brings back the NSPR one. Watchers already running are not affected.
void setWatcherStarter(WatcherStarter starter) {
    std::lock_guard<std::mutex> lock(initMutex);
    startWatcher = starter ? starter : startNsprThread;
}

extern "C" {

int init_loadbal(pblock* parameters, void*, void*) {
    std::lock_guard<std::mutex> lock(initMutex);
    auto watcher = std::make_unique<Watcher>();
    watcher->settings = processSettings;
    PoolChoice choice = readInitParameters(parameters, watcher->settings);
    auto view = std::make_unique<PoolStats4X>(choice.aggressive ? 1 : 0, choice.poolIndex);
    watcher->view = view.get();
    // The view must be set before this call, since the new thread may read it at once. If the
    // start fails, the two unique_ptrs free watcher and view.
    if (!startWatcher(watcher.get())) {
        INTlog_ereport(LOG_FAILURE, "%s plugin could not start its watcher thread",
                       watcher->settings.displayName.c_str());
        return 0;
    }
    processSettings = watcher->settings;
    // Only the owning pointers move into the list, so the addresses the thread uses stay valid,
    // also when the vector grows.
    runningWatchers().push_back(RunningWatcher{std::move(watcher), std::move(view)});
    return 0;
}

// The inner block releases initMutex before init_loadbal locks it again; holding it across the
// call would deadlock, as std::mutex is not recursive.
int init_resonate(pblock* parameters, void* session, void* request) {
    {
        std::lock_guard<std::mutex> lock(initMutex);
        processSettings.displayName = "Resonate";
    }
    return init_loadbal(parameters, session, request);
}

}  // extern "C"
