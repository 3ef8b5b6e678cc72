/*
 * Polls the directory until a write shows or the tries run out. Both waits hand a yes-or-no check
 * to tryWithPauses, which blocks the calling thread through the replaceable pause function.
 */
#include "directory/config_tree_waits.h"

#include <unistd.h>

#include <functional>

#include "directory/ldap_entry.h"

namespace {

constexpr int kTries = 5;
constexpr int kPauseSeconds = 5;

void sleepSeconds(int seconds) {
    sleep(static_cast<unsigned>(seconds));
}

// One setting shared by all waits, read afresh at each pause.
WaitPause currentPause = sleepSeconds;

/// 1 as soon as the try succeeds; a pause follows every failed try, the last one too.
int tryWithPauses(const std::function<bool()>& succeeds) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (succeeds()) {
            return 1;
        }
        // With the values above, a wait that never succeeds pauses for 5 times 5, or 25 seconds,
        // before it gives 0.
        currentPause(kPauseSeconds);
    }
    return 0;
}

}  // namespace

WaitPause setWaitPause(WaitPause pause) {
    WaitPause previous = currentPause;
    currentPause = pause != nullptr ? pause : sleepSeconds;
    return previous;
}

int waitUntilVisible(LdapSession* session, const char* dn, const char* attribute, const char* value) {
    if (session == nullptr || dn == nullptr) {
        return 1;
    }
    LdapEntry entry(session);
    if (attribute != nullptr && value != nullptr) {
        // Each try reads the entry again, since hasValue looks only at the copy last retrieved.
        return tryWithPauses([&] { return entry.retrieve(dn).code == 0 && entry.hasValue(attribute, value); });
    }
    return tryWithPauses([&] { return entry.exists(dn) != 0; });
}

int waitUntilGone(LdapSession* session, const char* dn) {
    if (dn == nullptr) {
        return 1;
    }
    LdapEntry entry(session);
    return tryWithPauses([&] { return entry.exists(dn) == 0; });
}
