// New connections to a directory server, each with its time limits.
#pragma once

#include <string>

#include "directory/ldap_handles.h"

/// How long a connection waits for the server: to connect, and for the answer to each
/// synchronous call. A server that accepts connections and never answers ends each wait.
struct LdapTimeLimits {
    int connectSeconds;
    int operationSeconds;
};

/// Connect 10 s, each call 30 s.
constexpr LdapTimeLimits DEFAULT_LDAP_TIME_LIMITS{10, 30};

/// Makes the connections opened from now on use the limits; returns the ones used before.
/// Tests shorten them.
LdapTimeLimits setLdapTimeLimits(LdapTimeLimits limits);

/// A handle for the URI list (nothing is sent yet) speaking protocol version 3 with the
/// time limits in place; NULL when libldap refuses the URIs.
LdapHandle openLdapConnection(const std::string& uris);
