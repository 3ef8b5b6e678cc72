// The signal handling of an extraction run.
#pragma once

#include <csignal>

/// While it lives, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGBUS and SIGSEGV go to the hook (or,
/// without one, to the extractor's own handler, which ends the process with
/// 80, or 3 for SIGBUS and SIGSEGV). Either way the temporary files being
/// written are removed first. On destruction the actions that were in place
/// before are put back as they were.
///
/// With holdInterrupts, SIGINT, SIGTERM, SIGHUP and SIGQUIT are held back instead, so that the
/// member being written is finished and reported first: the extractor calls
/// deliverHeldInterrupt() between members, and one still held is delivered
/// when the scope ends (with the hook still in place).
class SignalHookScope {
public:
    explicit SignalHookScope(void (*hook)(int), bool holdInterrupts = false);
    ~SignalHookScope();
    SignalHookScope(const SignalHookScope&) = delete;
    SignalHookScope& operator=(const SignalHookScope&) = delete;

private:
    struct sigaction previous_[6];
    void (*previousHook_)(int);
    bool holdInterrupts_;
};

/// Hands an interrupt held back by a SignalHookScope to the hook (or ends the
/// process with 80), from ordinary code; nothing when none came. A hook that
/// returns lets the run go on.
void deliverHeldInterrupt();

/// True while an interrupt is held back.
bool interruptHeld();

/// Names a temporary entry being written (name in the directory dirFd), so
/// that a signal removes it; the name must stay valid until it is cleared.
/// Several threads may each name entries; returns the slot to clear, or -1
/// when every slot is taken.
int setPendingTemporary(int dirFd, const char* name);
void clearPendingTemporary(int slot);
