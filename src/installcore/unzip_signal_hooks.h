// The signal handling of an extraction run.
#pragma once

#include <csignal>

/// While it lives, SIGINT, SIGTERM, SIGBUS and SIGSEGV go to the hook (or,
/// without one, to the extractor's own handler, which ends the process with
/// 80, or 3 for SIGBUS and SIGSEGV). Either way the temporary file being
/// written is removed first. On destruction the actions that were in place
/// before are put back as they were.
class SignalHookScope {
public:
    explicit SignalHookScope(void (*hook)(int));
    ~SignalHookScope();
    SignalHookScope(const SignalHookScope&) = delete;
    SignalHookScope& operator=(const SignalHookScope&) = delete;

private:
    struct sigaction previous_[4];
    void (*previousHook_)(int);
};

/// Names the temporary entry being written (name in the directory dirFd), so
/// that a signal removes it; the name must stay valid until it is cleared.
void setPendingTemporary(int dirFd, const char* name);
void clearPendingTemporary();
