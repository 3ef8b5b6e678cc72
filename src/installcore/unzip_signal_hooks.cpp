#include "installcore/unzip_signal_hooks.h"

#include "installcore/unzip_report.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kHookedSignals[] = {SIGINT, SIGTERM, SIGBUS, SIGSEGV};

void (*volatile currentHook)(int) = nullptr;
volatile sig_atomic_t deferring = 0;
volatile sig_atomic_t heldSignal = 0;
volatile int pendingDirFd = -1;
const char* volatile pendingName = nullptr;

void removePendingTemporary() {
    const char* name = pendingName;
    if (name) {
        pendingName = nullptr;
        unlinkat(pendingDirFd, name, 0);
    }
}

void handOver(int signalNumber) {
    if (auto hook = currentHook) {
        hook(signalNumber);
        return;
    }
    _exit(signalNumber == SIGBUS || signalNumber == SIGSEGV ? kUnzipSevereError : kUnzipInterrupted);
}

void onSignal(int signalNumber) {
    if (deferring && (signalNumber == SIGINT || signalNumber == SIGTERM)) {
        heldSignal = signalNumber;
        return;
    }
    removePendingTemporary();
    handOver(signalNumber);
}

}  // namespace

SignalHookScope::SignalHookScope(void (*hook)(int), bool holdInterrupts)
    : previousHook_(currentHook), holdInterrupts_(holdInterrupts) {
    currentHook = hook;
    heldSignal = 0;
    deferring = holdInterrupts ? 1 : 0;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 4; ++i) {
        sigaction(kHookedSignals[i], &action, &previous_[i]);
    }
}

SignalHookScope::~SignalHookScope() {
    if (holdInterrupts_) {
        deliverHeldInterrupt();
    }
    for (int i = 0; i < 4; ++i) {
        sigaction(kHookedSignals[i], &previous_[i], nullptr);
    }
    deferring = 0;
    deliverHeldInterrupt();  // one that came while the actions were put back
    currentHook = previousHook_;
}

void deliverHeldInterrupt() {
    if (int signalNumber = heldSignal) {
        heldSignal = 0;
        handOver(signalNumber);
    }
}

void setPendingTemporary(int dirFd, const char* name) {
    pendingDirFd = dirFd;
    pendingName = name;
}

void clearPendingTemporary() {
    pendingName = nullptr;
}
