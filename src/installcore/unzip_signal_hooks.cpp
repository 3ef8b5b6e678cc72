/*
 * Routes six signals through one handler for as long as a SignalHookScope lives. The handler
 * either notes an interrupt for later or removes the registered temporary files and hands the
 * signal to the hook, or ends the process. Ordinary code picks up a noted interrupt with
 * deliverHeldInterrupt. All state is global, since a handler receives nothing but the signal
 * number.
 */
#include "installcore/unzip_signal_hooks.h"

#include "installcore/interrupt_signals.h"
#include "installcore/unzip_report.h"

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kHookedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGBUS, SIGSEGV};
constexpr int kHookedCount = sizeof kHookedSignals / sizeof kHookedSignals[0];
static_assert(kHookedCount == 6, "SignalHookScope keeps one previous action per hooked signal");

void (*volatile currentHook)(int) = nullptr;
volatile sig_atomic_t deferring = 0;
volatile sig_atomic_t heldSignal = 0;

// More than the members an extraction has in flight at once.
constexpr int kPendingSlots = 1024;

// A slot is free while dirFd is -1; taking it and giving it a name are two separate steps.
struct PendingTemporary {
    std::atomic<int> dirFd{-1};
    std::atomic<const char*> name{nullptr};
};
PendingTemporary pending[kPendingSlots];
static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler reads the slots");

void removePendingTemporaries() {
    for (PendingTemporary& slot : pending) {
        // The exchange takes the name out of the slot, so each one is unlinked once; a slot
        // claimed but not yet named is passed over.
        if (const char* name = slot.name.exchange(nullptr)) {
            unlinkat(slot.dirFd, name, 0);
        }
    }
}

void handOver(int signalNumber) {
    if (auto hook = currentHook) {
        hook(signalNumber);
        return;
    }
    // _exit may be called from a signal handler, whereas exit would run cleanup code that may not.
    _exit(signalNumber == SIGBUS || signalNumber == SIGSEGV ? kUnzipSevereError : kUnzipInterrupted);
}

void onSignal(int signalNumber) {
    // SIGBUS and SIGSEGV should not be put off, as returning from a real fault would run the
    // failing instruction again. Of several interrupts held, only the last is remembered.
    if (deferring && isInterruptSignal(signalNumber)) {
        heldSignal = signalNumber;
        return;
    }
    removePendingTemporaries();
    handOver(signalNumber);
}

}  // namespace

SignalHookScope::SignalHookScope(void (*hook)(int), bool holdInterrupts)
    : previousHook_(currentHook), holdInterrupts_(holdInterrupts) {
    // The shared state is set before the handler is installed, so a signal arriving at once finds
    // the new hook.
    currentHook = hook;
    heldSignal = 0;
    deferring = holdInterrupts ? 1 : 0;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    // Without SA_RESTART, a held interrupt could make a blocking system call fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kHookedCount; ++i) {
        sigaction(kHookedSignals[i], &action, &previous_[i]);
    }
}

SignalHookScope::~SignalHookScope() {
    if (holdInterrupts_) {
        deliverHeldInterrupt();
    }
    for (int i = 0; i < kHookedCount; ++i) {
        sigaction(kHookedSignals[i], &previous_[i], nullptr);
    }
    deferring = 0;
    deliverHeldInterrupt();  // one that came while the actions were put back
    currentHook = previousHook_;
}

void deliverHeldInterrupt() {
    if (int signalNumber = heldSignal) {
        // Cleared before the hook runs, so a hook that returns is not called twice and a signal
        // arriving meanwhile is kept.
        heldSignal = 0;
        handOver(signalNumber);
    }
}

bool interruptHeld() {
    return heldSignal != 0;
}

int setPendingTemporary(int dirFd, const char* name) {
    for (int index = 0; index < kPendingSlots; ++index) {
        PendingTemporary& slot = pending[index];
        int free = -1;
        // The exchange on dirFd claims the slot for one thread; the name follows, so the handler
        // never sees it without its directory.
        if (slot.dirFd.compare_exchange_strong(free, dirFd)) {
            slot.name = name;
            return index;
        }
    }
    return -1;
}

void clearPendingTemporary(int slot) {
    if (slot >= 0) {
        // The name goes first. Once dirFd is -1 another thread may claim the slot, and clearing
        // the name after that could erase the new owner's.
        pending[slot].name = nullptr;
        pending[slot].dirFd = -1;
    }
}
