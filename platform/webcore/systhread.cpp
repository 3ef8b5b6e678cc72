/*
 * Sleeps for a number of milliseconds, through the installed hook or else with nanosleep.
 */
#include "webcore/systhread.h"

#include "guarded_callback.h"

#include <cerrno>
#include <ctime>

namespace {

GuardedCallback<sleep_hook> hook;

void realSleep(int ms) {
    if (ms <= 0) {
        return;
    }
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // A signal ends nanosleep early with the remaining time in left, so the next round sleeps just
    // the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

extern "C" {

void INTsysthread_sleep(int ms) {
    auto [function, data] = hook.get();
    if (function) {
        function(ms, data);
    } else {
        realSleep(ms);
    }
}

void webcore_set_sleep_hook(sleep_hook function, void* data) {
    hook.set(function, data);
}

}  // extern "C"
