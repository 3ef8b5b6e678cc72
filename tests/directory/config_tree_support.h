// Sessions of the library on the test server and a pause counter for the tree operations' waits.
#pragma once

#include <memory>

#include "directory/ldap_session.h"

namespace dirtest {

/// A session on the test server bound as the user (anonymous for NULL); the open
/// must succeed.
std::unique_ptr<LdapSession> openSession(const char* user, const char* password);
/// A session bound as the root DN.
std::unique_ptr<LdapSession> openRootSession();

/// Makes the waits' pauses free while it lives and counts them.
class CountedPauses {
public:
    CountedPauses();
    ~CountedPauses();
    CountedPauses(const CountedPauses&) = delete;
    CountedPauses& operator=(const CountedPauses&) = delete;
    int count() const;
    int seconds() const;
};

}  // namespace dirtest
