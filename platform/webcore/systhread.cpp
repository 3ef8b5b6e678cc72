#include "webcore/systhread.h"

#include <cerrno>
#include <ctime>
#include <mutex>

namespace {

struct Hook {
    sleep_hook function = nullptr;
    void* data = nullptr;
};

std::mutex hookMutex;
Hook currentHook;

void realSleep(int ms) {
    if (ms <= 0) {
        return;
    }
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

extern "C" {

void INTsysthread_sleep(int ms) {
    Hook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = currentHook;
    }
    if (hook.function) {
        hook.function(ms, hook.data);
    } else {
        realSleep(ms);
    }
}

void webcore_set_sleep_hook(sleep_hook hook, void* data) {
    std::lock_guard<std::mutex> lock(hookMutex);
    currentHook = Hook{hook, data};
}

}  // extern "C"
