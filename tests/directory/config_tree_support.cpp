/*
 * Opens library sessions on the test server and replaces the pause between the waits' attempts
 * with a counter. The counts are shared by the whole process, so only one CountedPauses should
 * live at a time.
 */
#include "config_tree_support.h"

#include <gtest/gtest.h>

#include "directory/config_tree_waits.h"
#include "directory_server.h"

namespace dirtest {

namespace {

// The hook is a plain function without an object, so its counts have to live outside the class.
int pauseCount = 0;
int pauseSeconds = 0;

void countPause(int seconds) {
    ++pauseCount;
    pauseSeconds += seconds;
}

}  // namespace

std::unique_ptr<LdapSession> openSession(const char* user, const char* password) {
    LdapStatus status;
    auto session = std::make_unique<LdapSession>(&status, facts().url.c_str(), user, password, nullptr, nullptr);
    // A failed open marks the test as failed but does not stop it; the session is returned all the
    // same.
    EXPECT_EQ(status.code, 0) << (user ? user : "anonymous");
    return session;
}

std::unique_ptr<LdapSession> openRootSession() {
    return openSession(facts().rootDn.c_str(), facts().rootPassword.c_str());
}

CountedPauses::CountedPauses() {
    // Counts of an earlier object are cleared before the hook can run.
    pauseCount = 0;
    pauseSeconds = 0;
    setWaitPause(countPause);
}

CountedPauses::~CountedPauses() {
    setWaitPause(nullptr);
}

int CountedPauses::count() const {
    return pauseCount;
}

int CountedPauses::seconds() const {
    return pauseSeconds;
}

}  // namespace dirtest
