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

bool startNsprThread(Watcher* watcher) {
    PRThread* thread = PR_CreateThread(PR_SYSTEM_THREAD, watchThreadPool, watcher, PR_PRIORITY_NORMAL,
                                       PR_GLOBAL_THREAD, PR_UNJOINABLE_THREAD, 0);
    return thread != nullptr;
}

std::mutex initMutex;
WatcherStarter startWatcher = startNsprThread;
/// What the next Init call starts from: the values the last started watcher took.
LoadbalSettings processSettings;
/// The running watchers with their views; they live until the process ends.
std::vector<std::unique_ptr<Watcher>> watchers;

}  // namespace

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
    if (!startWatcher(watcher.get())) {
        INTlog_ereport(LOG_FAILURE, "%s plugin could not start its watcher thread",
                       watcher->settings.displayName.c_str());
        return 0;
    }
    view.release();
    processSettings = watcher->settings;
    watchers.push_back(std::move(watcher));
    return 0;
}

int init_resonate(pblock* parameters, void* session, void* request) {
    {
        std::lock_guard<std::mutex> lock(initMutex);
        processSettings.displayName = "Resonate";
    }
    return init_loadbal(parameters, session, request);
}

}  // extern "C"
