// The signals that ask a run to end, as opposed to a fault of the process.
#pragma once

#include <csignal>

/// SIGINT, SIGTERM, SIGHUP and SIGQUIT: each ends a run of setup or uninstall the same way.
inline constexpr int INTERRUPT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

inline bool isInterruptSignal(int signalNumber) {
    for (int interrupt : INTERRUPT_SIGNALS) {
        if (signalNumber == interrupt) {
            return true;
        }
    }
    return false;
}
