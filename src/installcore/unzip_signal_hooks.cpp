#include "installcore/unzip_signal_hooks.h"

#include "installcore/unzip_report.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kHookedSignals[] = {SIGINT, SIGTERM, SIGBUS, SIGSEGV};

void (*volatile currentHook)(int) = nullptr;
volatile int pendingDirFd = -1;
const char* volatile pendingName = nullptr;

void removePendingTemporary() {
    const char* name = pendingName;
    if (name) {
        pendingName = nullptr;
        unlinkat(pendingDirFd, name, 0);
    }
}

void onSignal(int signalNumber) {
    removePendingTemporary();
    if (auto hook = currentHook) {
        hook(signalNumber);
        return;
    }
    _exit(signalNumber == SIGBUS || signalNumber == SIGSEGV ? kUnzipSevereError : kUnzipInterrupted);
}

}  // namespace

SignalHookScope::SignalHookScope(void (*hook)(int)) : previousHook_(currentHook) {
    currentHook = hook;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 4; ++i) {
        sigaction(kHookedSignals[i], &action, &previous_[i]);
    }
}

SignalHookScope::~SignalHookScope() {
    for (int i = 0; i < 4; ++i) {
        sigaction(kHookedSignals[i], &previous_[i], nullptr);
    }
    currentHook = previousHook_;
}

void setPendingTemporary(int dirFd, const char* name) {
    pendingDirFd = dirFd;
    pendingName = name;
}

void clearPendingTemporary() {
    pendingName = nullptr;
}
